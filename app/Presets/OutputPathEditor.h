// The popup under a row's output name control: shows an input's title and the file name its
// output gets, and hands a new name to the engine on Ok. Only a single file name can be given;
// the output folder is not edited here.
#pragma once

#include <QWidget>

#include <string>

class Ui_OutputPathEditor;

namespace Brenic {

class TranscoderModel;

class OutputPathEditor : public QWidget {
    Q_OBJECT
public:
    OutputPathEditor(TranscoderModel& model, QWidget* parent);
    ~OutputPathEditor() override;

    // Loads the item into the popup. false (the popup hidden, no item kept) when the model does
    // not hold it.
    bool SetItemUid(const std::string& uid);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private slots:
    void Accept();
    void OnNameEdited(const QString& text);

private:
    Ui_OutputPathEditor* m_ui;
    TranscoderModel& m_model;
    std::string m_uid;
};

} // namespace Brenic
