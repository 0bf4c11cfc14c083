// The question asked when the user leaves an effect whose edits are not applied: Apply or Don't
// Apply, and whether to remember the answer. The dialog only asks; the effect controller acts.
#pragma once

#include <QDialog>

class Ui_ApplyEffectsDialog;

class ApplyEffectsDialog : public QDialog {
    Q_OBJECT
public:
    explicit ApplyEffectsDialog(QWidget* parent = nullptr);
    ~ApplyEffectsDialog() override;
    ApplyEffectsDialog(const ApplyEffectsDialog&) = delete;
    ApplyEffectsDialog& operator=(const ApplyEffectsDialog&) = delete;

    // Whether "Remember my choice" is ticked.
    bool RememberChecked() const;

    // True until one of the two buttons closes the dialog: after exec() it tells a window that
    // was closed (its close button, Escape) from "Don't Apply".
    bool closedWithoutChoice = true;

protected:
    // The dialog keeps the size of its first layout.
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void OnApply();
    void OnDontApply();

private:
    Ui_ApplyEffectsDialog* m_ui;
};

#include "Effect/EffectController.h"

namespace Brenic {

// Asks with the dialog, modally over the application's active window.
ApplyAnswer AskWithApplyEffectsDialog();

} // namespace Brenic
