#include "List/DataItemWidget.h"

#include "List/MediaFileItemRole.h"
#include "List/MediaFileListModel.h"
#include "presets/FormatConfiguration.h"
#include "presets/IFormatFile.h"
#include "ui_DataItemJoinedPage.h"
#include "ui_DataItemWidget.h"
#include "widgets/ClickableLabel.h"

#include <QEvent>

namespace Brenic {

namespace {

using Status = ITranscoderDataItemInfo;

int IntOf(const QVariant& value)
{
    bool ok = false;
    const int result = value.toInt(&ok);
    return ok ? result : 0;
}

int ListSize(const QVariant& value)
{
    return value.isValid() ? value.toStringList().size() : 0;
}

} // namespace

DataItemWidget::DataItemWidget(const QModelIndex& modelIndex, QWidget* parent)
    : QWidget(parent), ui(new Ui_DataItemWidget)
{
    ui->setupUi(this);
    index = modelIndex;
    itemState = 1;
    isUpdatingStreams = false;

    for (QLabel* icon : {ui->statusSuccessIcon, ui->statusFailedIcon, ui->statusWarningIcon})
        icon->hide();
    ui->statusStack->setCurrentWidget(ui->staticStatusPage);

    connect(ui->clickableStatus, &Gui::ExtendedLabel::clicked, this, &DataItemWidget::OnStatusClicked);
    connect(ui->preview, &Gui::PreviewImageLabel::starClicked, this, &DataItemWidget::ShowEffectList);
    connect(ui->outputicon, &QToolButton::clicked, this, &DataItemWidget::OnOutputIconClicked);
    connect(ui->subtitlesStreamComboBox, &ComboBoxForSubtitleStreams::encodingChanged, this,
            &DataItemWidget::OnSubtitilesStreamEncodingChanged);
    connect(ui->subtitlesStreamComboBox, &ComboBoxForSubtitleStreams::onPopupShown, this,
            &DataItemWidget::PausePlayback);
    connect(ui->RemoveBtn, &QToolButton::clicked, this, &DataItemWidget::OnRemoveClicked);
    connect(ui->accelerationIcon, &QToolButton::clicked, this, &DataItemWidget::OnMoreAccelInfoClicked);
    connect(ui->preview, &Gui::PreviewImageLabel::playClicked, this, [this] {
        emit ItemSelectionChanged(index);
        emit ShowPlayer();
    });
    connect(ui->editButton, &QToolButton::clicked, this, [this] {
        emit ItemSelectionChanged(index);
        emit ShowEditor();
    });
    connect(ui->audioStreamComboBox, &ComboBoxForMediaStreams::currentIndexesChanged, this,
            &DataItemWidget::OnAudioStreamCurrentIndexesChanged);
    connect(ui->audioStreamComboBox, &ComboBoxForMediaStreams::audioStreamsChangeCanceled, this,
            &DataItemWidget::OnAudioStreamsChangeCanceled);
    connect(ui->subtitlesStreamComboBox, &ComboBoxForSubtitleStreams::currentIndexChanged, this,
            &DataItemWidget::OnSubtitilesStreamCurrentIndexChanged);
    connect(ui->qualityWidget->GetOutputFilesize(), &Gui::ClickableLabel::clicked, this,
            &DataItemWidget::OnOutputFileSizeClicked);
    for (Gui::ExtendedLabel* label : {ui->qualityWidget->GetOutputSizeIcon(), ui->qualityWidget->GetQualityLabel(),
                                      ui->qualityWidget->GetQualityDropDown()})
        connect(label, &Gui::ExtendedLabel::clicked, this, &DataItemWidget::OnOutputFileSizeClicked);
}

DataItemWidget::~DataItemWidget()
{
    delete m_joined;
    delete ui;
}

Ui_DataItemJoinedPage* DataItemWidget::GetJoinedUi()
{
    if (m_joined)
        return m_joined;
    auto* const page = new QWidget(ui->joinPage);
    m_joined = new Ui_DataItemJoinedPage;
    m_joined->setupUi(page);
    ui->joinPageLayout->addWidget(page);
    for (QLabel* icon : {m_joined->joinedStatusSuccessIcon, m_joined->joinedStatusFailedIcon,
                         m_joined->joinedStatusWarningIcon})
        icon->hide();
    m_joined->joinedStatusStack->setCurrentWidget(m_joined->joinedStaticStatusPage);
    m_joined->joinedOutputSizeWidget->GetOutputDropDown()->hide();
    connect(m_joined->joinedClickableStatus, &Gui::ExtendedLabel::clicked, this, &DataItemWidget::OnStatusClicked);
    connect(m_joined->joinedOutputicon, &QToolButton::clicked, this, &DataItemWidget::OnOutputIconClicked);
    for (Gui::ExtendedLabel* label : {m_joined->joinedOutputSizeWidget->GetOutputFilesize(),
                                      m_joined->joinedOutputSizeWidget->GetOutputDropDown(),
                                      m_joined->joinedOutputSizeWidget->GetOutputSizeIcon()})
        connect(label, &Gui::ExtendedLabel::clicked, this, &DataItemWidget::OnOutputFileSizeClicked);
    return m_joined;
}

QVariant DataItemWidget::Role(int role) const
{
    return index.isValid() ? index.data(role) : QVariant();
}

std::string DataItemWidget::Uid() const
{
    return Role(ItemUidRole).toString().toUtf8().toStdString();
}

bool DataItemWidget::IsOwnUid(const std::string& uid) const
{
    return !uid.empty() && uid == Uid();
}

void DataItemWidget::Update()
{
    itemState = StateOf(Role(ItemStateRole));
    if (itemState == ItemStateJoinedOutput)
        GetJoinedUi();
    const QVariant status = Role(StatusRole);
    if (status.isValid() && IntOf(status) == Status::STATUS_CONVERTING) {
        // While converting only the status moves; the rest of the row is not rebuilt per step.
        UpdateConversionStatus();
        UpdateIsAuto();
        return;
    }
    ui->arrowWidget->setVisible(itemState != ItemStateJoinedInput);
    UpdateFileInfo();
    UpdateConversionStatus();
    UpdatePreview();
    UpdateIsAuto();
    UpdateFileStreams();
    UpdateOutputFileSize();
    DisableEditableIfNeeded();
    UpdateInputAccess();
}

void DataItemWidget::DisableEditableIfNeeded()
{
    const QVariant status = Role(StatusRole);
    if (!status.isValid())
        return;
    const int value = IntOf(status);
    if (value != Status::STATUS_CANNOT_OPEN && value != Status::STATUS_DAMAGED && value != Status::STATUS_COPY_PROTECTED)
        return;
    for (QWidget* control : std::initializer_list<QWidget*>{ui->audioStreamComboBox, ui->subtitlesStreamComboBox,
                                                            ui->outputicon, ui->qualityWidget, ui->editButton,
                                                            ui->filename, ui->audioicon, ui->subtitleicon})
        control->setEnabled(false);
    ui->preview->SetItemsEnabled(false);
}

void DataItemWidget::UpdateInputAccess()
{
    const QVariant status = Role(StatusRole);
    if (!status.isValid() || !Role(PresetNameRole).isValid())
        return;
    const QVariant container = Role(MediaFileListModel::OutputContainerRole);
    const int value = IntOf(status);
    const bool usable = value != Status::STATUS_ANALYSING && value != Status::STATUS_DAMAGED;
    // The container id, not the localized name: the display name differs by language and wording.
    const std::string id = container.toString().toLower().toUtf8().toStdString();
    const bool hasVideo = ListSize(Role(VideoStreamListRole)) > 1;
    const bool hasAudio = ListSize(Role(AudioStreamListRole)) > 1;
    const bool picture = !hasVideo && Conf::IsImageContainer(id);
    const bool gif = !hasVideo && id == Conf::IFormatFile::FORMAT_GIF;
    const bool audioOutput = !hasAudio && Conf::IsAudioContainer(id);

    ui->qualityWidget->setEnabled(usable);
    ui->editButton->setEnabled(usable && !picture && !gif && !audioOutput);
    ui->outputicon->setEnabled(usable);
    ui->filename->setEnabled(usable);
    ui->preview->SetItemsEnabled(usable);
    if (m_joined)
        m_joined->joinedOutputSizeWidget->UpdateState();
    ui->qualityWidget->UpdateState();
    DisableEditableIfNeeded();
}

void DataItemWidget::OnBlockInterface(bool block)
{
    if (itemState != ItemStateJoinedOutput) {
        ui->preview->SetItemsEnabled(!block);
        ui->editButton->setEnabled(!block);
    }
    DisableEditableIfNeeded();
    UpdateInputAccess();
}

void DataItemWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
        if (m_joined)
            m_joined->retranslateUi(m_joined->joinedFilename->parentWidget());
        // The row's data object rebuilds its stream labels in the new language.
        emit DataEdited(index, QVariant(), RejectChangesRole);
    }
    QWidget::changeEvent(event);
}

void DataItemWidget::OnThemeChanged()
{
    UpdatePreview();
}

void DataItemWidget::OnRemoveClicked()
{
    emit ItemAboutToRemove(index);
}

void DataItemWidget::OnItemSelectionChanged()
{
    emit ItemSelectionChanged(index);
}

void DataItemWidget::ShowEffectList()
{
    emit EffectListRequested(index);
}

} // namespace Brenic
