#include "List/DataItemWidget.h"

#include "List/MediaFileItemRole.h"
#include "List/MediaFileListModel.h"
#include "presets/FormatConfiguration.h"
#include "presets/IFormatFile.h"
#include "ui_DataItemJoinedPage.h"
#include "ui_DataItemWidget.h"
#include "widgets/ClickableLabel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QItemSelectionModel>
#include <QPainter>
#include <QEvent>
#include <QPointer>
#include <QTimer>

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

// The rows near a view that build their forms ahead of being scrolled in, one a turn of the event loop.
struct RowsAhead {
    QList<QPointer<DataItemWidget>> rows;
    QPointer<QTimer> timer;
};

RowsAhead& Ahead()
{
    static RowsAhead ahead;
    return ahead;
}

} // namespace

DataItemWidget::DataItemWidget(const QModelIndex& modelIndex, QWidget* parent)
    : QWidget(parent), ui(nullptr), index(modelIndex)
{
}

DataItemWidget::~DataItemWidget()
{
    delete m_joined;
    delete ui;
}

void DataItemWidget::BuildForm()
{
    if (ui)
        return;
    // The form's own geometry is the designer's; the row keeps the one the view gave it.
    const QRect place = geometry();
    ui = new Ui_DataItemWidget;
    ui->setupUi(this);
    setGeometry(place);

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

    Refresh(true);
    if (m_interfaceBlocked)
        OnBlockInterface(true);
    // Shown now rather than on the next turn of the event loop, so the row is never painted empty.
    if (isVisible())
        ui->stackedWidget->show();
}

Ui_DataItemWidget* DataItemWidget::GetUi()
{
    m_keepForm = true;
    BuildForm();
    return ui;
}

QSize DataItemWidget::sizeHint() const
{
    // The row's size is its form's.
    const_cast<DataItemWidget*>(this)->BuildForm();
    return QWidget::sizeHint();
}

bool DataItemWidget::NearTheView(int margin) const
{
    const QWidget* const view = parentWidget();
    if (!view || !isVisible())
        return false;
    return geometry().intersects(view->rect().adjusted(0, -margin, 0, margin));
}

void DataItemWidget::FollowTheView()
{
    const QWidget* const view = parentWidget();
    if (!ui) {
        if (NearTheView(0)) {
            BuildForm();
        } else if (view && !m_aheadPlanned && NearTheView(view->height())) {
            m_aheadPlanned = true;
            RowsAhead& ahead = Ahead();
            ahead.rows.append(this);
            if (!ahead.timer) {
                ahead.timer = new QTimer(QCoreApplication::instance());
                ahead.timer->setSingleShot(true);
                ahead.timer->setInterval(0);
                QObject::connect(ahead.timer, &QTimer::timeout, &DataItemWidget::BuildNextAhead);
            }
            if (!ahead.timer->isActive())
                ahead.timer->start();
        }
        return;
    }
    // A form is let go two views' heights away, farther than forms are built ahead, so that
    // scrolling back and forth does not rebuild it.
    if (m_keepForm || m_releasePlanned || !view || NearTheView(2 * view->height()))
        return;
    m_releasePlanned = true;
    QTimer::singleShot(0, this, &DataItemWidget::ReleaseFormIfAway);
}

void DataItemWidget::BuildNextAhead()
{
    RowsAhead& ahead = Ahead();
    while (!ahead.rows.isEmpty()) {
        const QPointer<DataItemWidget> row = ahead.rows.takeFirst();
        if (!row)
            continue;
        row->m_aheadPlanned = false;
        const QWidget* const view = row->parentWidget();
        if (row->ui || !view || !row->NearTheView(view->height()))
            continue;
        row->BuildForm();
        break;
    }
    if (!ahead.rows.isEmpty() && ahead.timer)
        ahead.timer->start();
}

void DataItemWidget::ReleaseFormIfAway()
{
    m_releasePlanned = false;
    const QWidget* const view = parentWidget();
    if (!ui || m_keepForm || !view || NearTheView(2 * view->height()))
        return;
    // A popup or dialog may be one of the form's, or anchored to it; the focus may be in it, or in a
    // popup that stands in for one of its widgets (the size popup of its quality button).
    if (QApplication::activePopupWidget() || QApplication::activeModalWidget())
        return;
    if (QWidget* const focus = QApplication::focusWidget(); focus && (isAncestorOf(focus) || isAncestorOf(focus->focusProxy())))
        return;
    delete m_joined;
    m_joined = nullptr;
    delete ui->stackedWidget;
    delete layout();
    delete ui;
    ui = nullptr;
}

void DataItemWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    FollowTheView();
}

void DataItemWidget::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    FollowTheView();
}

void DataItemWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FollowTheView();
}

void DataItemWidget::PaintRowState()
{
    const QWidget* const viewport = parentWidget();
    const auto* const view = viewport ? qobject_cast<const QAbstractItemView*>(viewport->parentWidget()) : nullptr;
    const QItemSelectionModel* const selection = view ? view->selectionModel() : nullptr;
    const bool selected = selection && index.isValid() && selection->isSelected(index);
    const QWidget* const focus = QApplication::focusWidget();
    const bool current = view && index.isValid() && view->currentIndex() == index &&
                         (view->hasFocus() || (focus && view->isAncestorOf(focus)));

    QPainter painter(this);
    const QColor base = m_rowColor.isValid() ? m_rowColor : palette().color(QPalette::Base);
    const QColor marked = m_selectedRowColor.isValid() ? m_selectedRowColor : palette().color(QPalette::Highlight);
    painter.fillRect(rect(), selected ? marked : base);
    if (current) {
        const QColor frame =
            m_currentRowColor.isValid() ? m_currentRowColor : palette().color(QPalette::Highlight).lighter(140);
        painter.setPen(QPen(frame, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
}

void DataItemWidget::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    PaintRowState();
    // A row uncovered without moving (the view grew) builds its form on the next turn.
    if (!ui && !m_buildPlanned) {
        m_buildPlanned = true;
        QTimer::singleShot(0, this, [this] {
            m_buildPlanned = false;
            FollowTheView();
        });
    }
}

Ui_DataItemJoinedPage* DataItemWidget::GetJoinedUi()
{
    m_keepForm = true;
    BuildForm();
    return JoinedPage();
}

Ui_DataItemJoinedPage* DataItemWidget::JoinedPage()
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
    if (ui)
        Refresh(false);
}

void DataItemWidget::Refresh(bool full)
{
    itemState = StateOf(Role(ItemStateRole));
    if (itemState == ItemStateJoinedOutput)
        JoinedPage();
    const QVariant status = Role(StatusRole);
    if (!full && status.isValid() && IntOf(status) == Status::STATUS_CONVERTING) {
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
    m_interfaceBlocked = block;
    if (!ui)
        return;
    if (itemState != ItemStateJoinedOutput) {
        ui->preview->SetItemsEnabled(!block);
        ui->editButton->setEnabled(!block);
    }
    DisableEditableIfNeeded();
    UpdateInputAccess();
}

void DataItemWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange && ui) {
        ui->retranslateUi(this);
        if (m_joined)
            m_joined->retranslateUi(m_joined->joinedFilename->parentWidget());
    }
    if (event->type() == QEvent::LanguageChange) {
        // The row's data object rebuilds its stream labels in the new language.
        emit DataEdited(index, QVariant(), RejectChangesRole);
    }
    QWidget::changeEvent(event);
}

void DataItemWidget::OnThemeChanged()
{
    if (ui)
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
