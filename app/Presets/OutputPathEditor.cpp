#include "Presets/OutputPathEditor.h"

#include "engine/TranscoderModel.h"
#include "ui_OutputPathEditor.h"
#include "util/FilenameValidator.h"
#include "widgets/WidgetStyle.h"

#include <QEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPushButton>

#include <glog/logging.h>

namespace Brenic {

OutputPathEditor::OutputPathEditor(TranscoderModel& model, QWidget* parent)
    : QWidget(parent), m_ui(new Ui_OutputPathEditor), m_model(model)
{
    m_ui->setupUi(this);
    // The title comes from the file or its metadata: shown as it is, never as rich text.
    m_ui->inputFilename->setTextFormat(Qt::PlainText);
    connect(m_ui->buttonBox, &QDialogButtonBox::accepted, this, &OutputPathEditor::Accept);
    connect(m_ui->buttonBox, &QDialogButtonBox::rejected, this, &QWidget::hide);
    Util::ApplyWidgetStyle(m_ui->buttonBox->button(QDialogButtonBox::Ok), "styleHint", "activeButton");
    Util::ApplyWidgetStyle(m_ui->buttonBox->button(QDialogButtonBox::Cancel), "styleHint", "rejectButton");
    m_ui->outputFilename->setValidator(Util::GetFilenameValidator(this));
    m_ui->outputFilename->setAttribute(Qt::WA_MacShowFocusRect, false);
    connect(m_ui->outputFilename, &QLineEdit::textChanged, this, &OutputPathEditor::OnNameEdited);
    // A popup has no default button: Enter in the name field presses Ok, when Ok takes the name.
    connect(m_ui->outputFilename, &QLineEdit::returnPressed, this, [this] {
        QPushButton* const ok = m_ui->buttonBox->button(QDialogButtonBox::Ok);
        if (ok && ok->isEnabled())
            ok->click();
    });
    OnNameEdited(m_ui->outputFilename->text());
}

OutputPathEditor::~OutputPathEditor()
{
    delete m_ui;
}

bool OutputPathEditor::SetItemUid(const std::string& uid)
{
    const TranscoderDataItemInfo item = m_model.GetItem(uid);
    if (item.GetUid().empty()) {
        LOG(ERROR) << "Data item with uid " << uid << " is ivalid";
        // Ok must not give the name shown for the last item to an item that is gone.
        m_uid.clear();
        hide();
        return false;
    }
    m_uid = uid;
    m_ui->inputFilename->setText(QString::fromStdString(item.GetTitle()));
    m_ui->outputFilename->setText(QFileInfo(item.GetDestinationFilePath().ToQString()).fileName());
    return true;
}

void OutputPathEditor::OnNameEdited(const QString& text)
{
    // Empty, dots only or a folder part would put the output on a folder or outside its own.
    if (QPushButton* ok = m_ui->buttonBox->button(QDialogButtonBox::Ok))
        ok->setEnabled(Util::IsSingleFileName(text));
}

void OutputPathEditor::Accept()
{
    const QString name = m_ui->outputFilename->text();
    if (m_uid.empty() || !Util::IsSingleFileName(name))
        return;
    ioPath path;
    path.innerFrom(name);
    m_model.SetDestinationFileNameForItem(m_uid, path);
    hide();
}

void OutputPathEditor::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_ui->outputFilename->setFocus(Qt::OtherFocusReason);
    m_ui->outputFilename->deselect();
    const QFontMetrics metrics(m_ui->inputFilename->font());
    resize(width() - m_ui->inputFilename->width() + metrics.horizontalAdvance(m_ui->inputFilename->text()) + 20,
           height());
}

void OutputPathEditor::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        m_ui->retranslateUi(this);
    QWidget::changeEvent(event);
}

} // namespace Brenic
