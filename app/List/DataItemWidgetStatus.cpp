// The row's status display: status text and icons, progress, the low-volume marker and the boxes
// behind a clickable status.
#include "List/DataItemWidget.h"

#include <QTextDocumentFragment>

#include "List/MediaFileItemRole.h"
#include "framework/AlertBox.h"
#include "ui_DataItemJoinedPage.h"
#include "ui_DataItemWidget.h"

namespace Brenic {

namespace {

using Status = ITranscoderDataItemInfo;

// Passed to tr() as the disambiguation, which is part of the key a translation is looked up by:
// changing this text would lose the translations of every status below.
const char* const statusContext = "Status of the input file in the main table.";
const Qt::WindowFlags boxFlags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint;

// Gives 0 for a value that is missing or no number. It also serves to read the progress, where 0
// is the natural start.
int StatusOf(const QVariant& value)
{
    bool ok = false;
    const int status = value.toInt(&ok);
    return ok ? status : 0;
}

// The type is checked first, so a role without an error, or with some other type, gives 0.
// UpdateLowVolumeStatus takes 0 to mean that there is no error.
int ErrorCodeOf(const QVariant& value)
{
    if (value.userType() == qMetaTypeId<Proc::ProcessingError>())
        return int(value.value<Proc::ProcessingError>().GetErrorCode());
    return 0;
}

} // namespace

// Shows the status in two steps: everything is first put back to a plain state, then the switch
// turns on what the status needs. Without a status value it returns before the first step, so the
// row keeps what it showed.
void DataItemWidget::UpdateConversionStatus()
{
    const QVariant statusValue = Role(StatusRole);
    if (!statusValue.isValid())
        return;
    const int status = StatusOf(statusValue);
    const int code = ErrorCodeOf(Role(ProcessingErrorRole));
    // The joined output's page, when this row has one.
    Ui_DataItemJoinedPage* const joined = m_joined;
    // Takes a pointer to one of the joined page's icon members, so that a case can name the icon
    // without checking for the page itself; with no page it does nothing.
    const auto showJoined = [joined](QLabel* Ui_DataItemJoinedPage::*icon, bool visible) {
        if (joined)
            (joined->*icon)->setVisible(visible);
    };

    // The common starting point: progress only while converting, the row's three icons hidden,
    // both stacks on their static page. The joined page's icons are not reset here, so a case that
    // needs them changed has to do it through showJoined.
    ui->progress->setVisible(status == Status::STATUS_CONVERTING);
    ui->statusSuccessIcon->hide();
    ui->statusFailedIcon->hide();
    ui->statusWarningIcon->hide();
    ui->statusStack->setCurrentWidget(ui->staticStatusPage);
    if (joined)
        joined->joinedStatusStack->setCurrentWidget(joined->joinedStaticStatusPage);

    // Sets the text alone and relies on the reset above having chosen the static page; after
    // setClickable it would not bring that page back.
    const auto setStatic = [this, joined](const QString& text) {
        ui->staticStatus->SetOriginalText(text);
        if (joined)
            joined->joinedStaticStatus->SetOriginalText(text);
    };
    // With joinedClickable false the joined page receives the text but stays on its static page,
    // so there is nothing to click there.
    const auto setClickable = [this, joined](const QString& text, bool joinedClickable) {
        ui->statusStack->setCurrentWidget(ui->clickableStatusPage);
        ui->clickableStatus->SetOriginalText(text);
        if (!joined)
            return;
        if (joinedClickable)
            joined->joinedStatusStack->setCurrentWidget(joined->joinedClickableStatusPage);
        joined->joinedClickableStatus->SetOriginalText(text);
    };
    using Page = Ui_DataItemJoinedPage;

    switch (status) {
    case Status::STATUS_ANALYSING:
        setStatic(tr("Analyzing...", statusContext));
        break;
    case Status::STATUS_READY:
        showJoined(&Page::joinedStatusSuccessIcon, false);
        showJoined(&Page::joinedStatusFailedIcon, false);
        setStatic(tr("", statusContext));
        break;
    case Status::STATUS_CONVERTING: {
        const int progress = StatusOf(Role(ProgressRole));
        ui->progress->setValue(progress);
        // For a progress of 42 the tooltip reads "42%": the second percent sign has no digit after
        // it and is therefore kept as text.
        ui->progress->setToolTip(QString("%1%").arg(progress));
        setStatic(tr("Converting...", statusContext));
        break;
    }
    case Status::STATUS_FINISHED:
    // Warnings are not told apart here: both endings show the success icon and the same text.
    case Status::STATUS_FINISHED_WITH_WARNINGS:
        ui->statusSuccessIcon->show();
        showJoined(&Page::joinedStatusSuccessIcon, true);
        setStatic(tr("Finished", statusContext));
        break;
    case Status::STATUS_FAILED:
        showJoined(&Page::joinedStatusSuccessIcon, false);
        ui->statusFailedIcon->show();
        showJoined(&Page::joinedStatusFailedIcon, true);
        setClickable(tr("Transcoding error", statusContext), true);
        break;
    case Status::STATUS_CANNOT_OPEN:
    case Status::STATUS_DAMAGED:
        ui->statusFailedIcon->show();
        showJoined(&Page::joinedStatusFailedIcon, true);
        setClickable(tr("Cannot Open", statusContext), false);
        break;
    case Status::STATUS_COPY_PROTECTED:
        ui->statusWarningIcon->show();
        setClickable(tr("Protected", statusContext), false);
        break;
    case Status::STATUS_EXPORTING:
        setStatic(tr("Exporting...", statusContext));
        break;
    // All export failures share one text and the warning icon; the click leads to OnStatusClicked,
    // which shows the item's error message.
    case Status::STATUS_EXPORT_FAILED:
    case Status::STATUS_EXPORT_FAILED_ITUNES:
    case Status::STATUS_EXPORT_FAILED_SENDLOFT:
    case Status::STATUS_EXPORT_FAILED_PLATTERWORK:
        ui->statusWarningIcon->show();
        setClickable(tr("Failed to export", statusContext), true);
        break;
    case Status::STATUS_ATTENTION_AUDIO_CUT:
        ui->statusWarningIcon->show();
        showJoined(&Page::joinedStatusWarningIcon, true);
        setClickable(tr("Attention", statusContext), true);
        break;
    // A status not listed adds nothing to the reset state, so no icon and no clickable page
    // appear.
    default:
        break;
    }

    // Placed after the switch because these two errors override the status: a ready item with one
    // of them shows "Cannot Open" instead of its empty text. UpdateLowVolumeStatus does not undo
    // this, as it returns for an error code other than 0.
    if (code == Proc::TE_ALL_DECODERS_DISABLED || code == Proc::TE_RESOLUTION_NOT_SUPPORTED) {
        ui->statusStack->setCurrentWidget(ui->clickableStatusPage);
        ui->statusFailedIcon->show();
        showJoined(&Page::joinedStatusFailedIcon, true);
        const QString text = tr("Cannot Open", statusContext);
        ui->clickableStatus->SetOriginalText(text);
        if (joined)
            joined->joinedClickableStatus->SetOriginalText(text);
    }
}

// Adds to what UpdateConversionStatus showed, and only for a ready item without an error code; for
// others it returns without touching their text or icons. An expected failure takes precedence
// over low volume.
void DataItemWidget::UpdateLowVolumeStatus()
{
    const QVariant statusValue = Role(StatusRole);
    bool ok = false;
    const int status = statusValue.toInt(&ok);
    if (!statusValue.isValid() || !ok)
        return;
    if (status != Status::STATUS_READY || ErrorCodeOf(Role(ProcessingErrorRole)) != 0)
        return;
    const QVariant lowVolume = Role(LowVolumeRole);
    const bool quiet = lowVolume.isValid() && lowVolume.toBool();
    Ui_DataItemJoinedPage* const joined = m_joined;
    // A ready item without an error of its own has a text only when its output is known to fail:
    // the row says so before CONVERT, with the text the conversion would give.
    const QString known = QTextDocumentFragment::fromHtml(Role(ErrorMessageRole).toString()).toPlainText();
    if (!known.isEmpty()) {
        ui->statusStack->setCurrentWidget(ui->clickableStatusPage);
        ui->clickableStatus->SetOriginalText(known);
        ui->statusWarningIcon->show();
        return;
    }
    if (quiet) {
        ui->statusStack->setCurrentWidget(ui->clickableStatusPage);
        const QString text = tr("Low volume", statusContext);
        ui->clickableStatus->SetOriginalText(text);
        if (joined) {
            joined->joinedStatusStack->setCurrentWidget(joined->joinedClickableStatusPage);
            joined->joinedClickableStatus->SetOriginalText(text);
        }
    } else {
        // Takes back an earlier "Low volume" or expected-failure text once its cause is gone,
        // since a refresh may come here without UpdateConversionStatus.
        ui->statusStack->setCurrentWidget(ui->staticStatusPage);
        ui->clickableStatus->SetOriginalText(QString());
        if (joined) {
            joined->joinedStatusStack->setCurrentWidget(joined->joinedStaticStatusPage);
            joined->joinedClickableStatus->SetOriginalText(QString());
        }
    }
    // Runs for both outcomes, so the icon disappears together with the text when the volume is no
    // longer low.
    ui->statusWarningIcon->setVisible(quiet);
    if (joined)
        joined->joinedStatusWarningIcon->setVisible(quiet);
}

// Chooses the box from the model's present values rather than from the text on the label: low
// volume first, then cleared audio tracks, and the item's error message for everything else.
void DataItemWidget::OnStatusClicked()
{
    const int status = StatusOf(Role(StatusRole));
    const bool quiet = Role(LowVolumeRole).toBool();
    // Low volume counts only in the ready state, as in UpdateLowVolumeStatus; a quiet file that
    // failed to convert gets its error message instead.
    if (quiet && status == Status::STATUS_READY) {
        App::AlertBox box(2, tr("Low Volume"),
                          tr("Looks like this file's audio is too quiet. Would you like to adjust the volume?"),
                          QMessageBox::Yes | QMessageBox::Close, nullptr, boxFlags);
        box.SetButtonText(QMessageBox::Yes, tr("Boost Volume"));
        if (box.Exec() == QMessageBox::Yes) {
            // OpenAudioEditor names no item, so the row's item is announced as the selection
            // before the editor is asked for.
            emit ItemSelectionChanged(index);
            emit OpenAudioEditor();
        }
        return;
    }
    if (status == Status::STATUS_ATTENTION_AUDIO_CUT) {
        const QString format = Role(PresetNameRole).toString();
        // %1 occurs twice and both places get the format name. Passing both values to one arg()
        // call replaces them in a single pass, so a "%2" inside the format name would not be taken
        // for the track limit, as it could be with chained calls.
        const QString text = tr("Selected audio tracks have been cleared due to %1 format restrictions. Please select "
                                "the necessary audio tracks again.\nMaximum tracks supported by %1: %2")
                                 .arg(format, QString::number(Role(AudioStreamLimitRole).toInt()));
        App::AlertBox::Exec(0, QString(), text, QMessageBox::NoButton, nullptr, boxFlags);
        return;
    }
    // The error texts are rich text (links); the values they carry were escaped where they were made.
    App::AlertBox::Exec(1, QString(), Role(ErrorMessageRole).toString(), QMessageBox::NoButton, nullptr, boxFlags,
                        QMessageBox::NoButton, Qt::RichText);
}

} // namespace Brenic
