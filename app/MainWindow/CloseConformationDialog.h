// The question asked when the application is closed while a watch folder is set: go on in
// watch-folder mode or exit, optionally remembered for later quits.
#pragma once

#include <QDialog>
#include <memory>

class Ui_CloseConformationDialog;

namespace Brenic {

class CloseConformationDialog : public QDialog {
    Q_OBJECT
public:
    enum CloseAction { MINIMIZE_TO_WATCH_FOLDER = 0, EXIT = 1 };

    explicit CloseConformationDialog(QWidget* parent);
    ~CloseConformationDialog() override;

    // Whether the question is skipped: no folder is watched, or the user asked to remember the choice.
    bool DontShow() const;
    int GetSelectedCloseAction() const { return m_selectedAction; }

public slots:
    // Takes the choice and stores it with the remember flag, then accepts.
    void OnAccept();

private:
    std::unique_ptr<Ui_CloseConformationDialog> m_ui;
    int m_selectedAction = MINIMIZE_TO_WATCH_FOLDER;
    bool m_remember = false;
};

} // namespace Brenic
