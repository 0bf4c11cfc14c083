/*
 * Turns clicks on check boxes into one list of entry indexes, emitted when the popup hides. An
 * entry's index is its box's place among the panel's children, the order addItems made them in,
 * whatever the layout shows. A tick made by the user or by setCurrentIndexes passes through
 * onStateChanged, which keeps no audio and the tracks apart and holds the limit. hideEvent then
 * reads the boxes and emits either the ticked indexes or canceled.
 */
#include "List/StreamsPanel.h"

#include "ui_StreamsPanel.h"

#include <QCheckBox>
#include <QEvent>
#include <QSignalBlocker>

#include <algorithm>

namespace Brenic {

namespace {

// Check box texts treat '&' as a mnemonic marker; track titles must show as they are.
QString ToButtonText(const QString& label)
{
    return QString(label).replace(QLatin1Char('&'), QLatin1String("&&"));
}

QString FromButtonText(const QString& text)
{
    return QString(text).replace(QLatin1String("&&"), QLatin1String("&"));
}

void SetSilently(QCheckBox* box, Qt::CheckState state)
{
    // With stateChanged blocked, onStateChanged can correct boxes without running itself again for
    // each.
    const QSignalBlocker blocker(box);
    box->setCheckState(state);
}

} // namespace

// Replays the tick rule of onStateChanged on plain numbers, so the two must change together. With
// 4 entries and limit 2, {0, 1, 2} gives {0, 1}, as 2 would be a third tick; {0, 3, 1} gives {1},
// as 3 is no audio and clears 0, then 1 clears 3.
QVector<int> StreamsPanel::TicksFor(int count, int limit, const QList<QVariant>& indexes)
{
    const int noAudio = count - 1;
    QVector<int> ticked;
    if (count <= 0)
        return ticked;
    if (indexes.isEmpty())
        ticked << noAudio;
    for (const QVariant& value : indexes) {
        const int index = value.toInt();
        if (index < 0 || index >= count || ticked.contains(index))
            continue;
        if (index == noAudio) {
            ticked = {noAudio};
            continue;
        }
        ticked.removeAll(noAudio);
        ticked << index;
        if (ticked.size() > limit)
            ticked.removeAll(index);
    }
    std::sort(ticked.begin(), ticked.end());
    return ticked;
}

StreamsPanel::StreamsPanel(QWidget* /*parent*/)
    : QWidget(nullptr, Qt::Popup)
    , m_ui(new Ui_StreamsPanel)
{
    m_ui->setupUi(this);
    connect(m_ui->applyButton, &QToolButton::clicked, this, &StreamsPanel::OnApplyClicked);
    connect(m_ui->cancelButton, &QToolButton::clicked, this, &StreamsPanel::OnCancelClicked);
    m_ui->descriptionLabel->clear();
    // The note's row takes room only while there is a note, so the entries get it otherwise.
    m_ui->descriptionLabel->hide();
    setWindowFlags(Qt::Popup);
}

StreamsPanel::~StreamsPanel()
{
    delete m_ui;
}

void StreamsPanel::addItems(const QStringList& labels)
{
    const int count = labels.size();
    // With three labels, no audio gets index 2 but is taken from place 3 of the layout below, as
    // one item already stands ahead of the boxes there.
    m_noAudioIndex = count - 1;
    m_ui->line->setVisible(count != 1);
    for (const QString& label : labels) {
        auto* box = new QCheckBox(ToButtonText(label));
        connect(box, &QCheckBox::stateChanged, this, &StreamsPanel::onStateChanged);
        m_ui->streamsChBoxLayout->addWidget(box);
    }
    // Draw the no-audio box on top, above the separator; the box order (and so every index) stays.
    if (QLayoutItem* item = m_ui->streamsChBoxLayout->takeAt(m_noAudioIndex + 1))
        m_ui->streamsChBoxLayout->insertItem(0, item);
}

void StreamsPanel::clear()
{
    qDeleteAll(Boxes());
}

void StreamsPanel::setPresetName(const QString& name)
{
    m_presetName = name;
}

void StreamsPanel::setLimitOfStreams(int limit)
{
    m_limit = limit;
    if (countOfCheckedItems() > m_limit)
        SetLimitNote(true);
}

void StreamsPanel::setCurrentIndexes(const QList<QVariant>& indexes)
{
    // Unticking the last track makes onStateChanged tick no audio, and unticking no audio is
    // undone at once, so this loop can end with no audio ticked. The first track ticked below
    // replaces it.
    for (QCheckBox* box : Boxes())
        box->setCheckState(Qt::Unchecked);
    for (const QVariant& value : indexes) {
        // Each tick may change other boxes, so look them up anew.
        const QList<QCheckBox*> boxes = Boxes();
        const int index = value.toInt();
        if (index >= 0 && index < boxes.size())
            boxes.at(index)->setCheckState(Qt::Checked);
    }
    if (indexes.isEmpty()) {
        if (QCheckBox* noAudio = NoAudioBox(Boxes()))
            noAudio->setCheckState(Qt::Checked);
    }
}

int StreamsPanel::countOfCheckedItems() const
{
    int count = 0;
    for (QCheckBox* box : Boxes())
        count += box->checkState() == Qt::Checked ? 1 : 0;
    return count;
}

QStringList StreamsPanel::getSelectedItems() const
{
    QStringList selected;
    for (QCheckBox* box : Boxes()) {
        if (box->checkState() == Qt::Checked)
            selected << FromButtonText(box->text());
    }
    return selected;
}

bool StreamsPanel::IsHiding() const
{
    return m_hiding;
}

void StreamsPanel::onStateChanged(int state)
{
    const QList<QCheckBox*> boxes = Boxes();
    const int k = boxes.indexOf(qobject_cast<QCheckBox*>(sender()));
    if (k < 0)
        return;
    QCheckBox* const noAudio = NoAudioBox(boxes);

    // No audio ends ticked whatever the new state, so a click on it when ticked cannot leave the
    // panel without a choice.
    if (k == m_noAudioIndex) {
        for (int i = 0; i < boxes.size(); ++i)
            SetSilently(boxes.at(i), i == k ? Qt::Checked : Qt::Unchecked);
    } else if (state == Qt::Checked && noAudio && noAudio->checkState() == Qt::Checked) {
        // Done before the count below: with limit 1, a track that replaces no audio would
        // otherwise count as a second tick and be refused.
        SetSilently(noAudio, Qt::Unchecked);
    }

    SetLimitNote(boxes.size() > m_limit);
    if (countOfCheckedItems() > m_limit) {
        SetLimitNote(true);
        // The newest tick gives way, not an older one: with 0 and 1 ticked and limit 2, ticking 2
        // is taken back.
        SetSilently(boxes.at(k), Qt::Unchecked);
        return;
    }
    bool trackChecked = false;
    for (QCheckBox* box : boxes)
        trackChecked = trackChecked || (box != noAudio && box->checkState() == Qt::Checked);
    // Runs the rule once more for the no-audio box when it was not yet ticked.
    if (!trackChecked && noAudio)
        noAudio->setCheckState(Qt::Checked);
}

void StreamsPanel::SetLimitNote(bool shown)
{
    m_limitNote = shown;
    m_ui->descriptionLabel->setVisible(shown);
}

void StreamsPanel::paintEvent(QPaintEvent* event)
{
    // Written at paint time, the text follows the latest preset name, limit and language without
    // the setters touching the label.
    m_ui->descriptionLabel->setText(m_limitNote
            ? tr("Maximum audio track supported by %1: %2").arg(m_presetName, QString::number(m_limit))
            : QString());
    QWidget::paintEvent(event);
}

void StreamsPanel::hideEvent(QHideEvent* event)
{
    m_hiding = true;
    SetLimitNote(false);
    if (m_apply) {
        QVector<int> checked;
        const QList<QCheckBox*> boxes = Boxes();
        for (int i = 0; i < boxes.size(); ++i) {
            if (boxes.at(i)->checkState() == Qt::Checked)
                checked << i;
        }
        emit currentIndexesChanged(checked);
    } else {
        emit canceled();
        // Only Cancel clears this flag, so it is set again for the next showing; the ticks
        // themselves are not put back here.
        m_apply = true;
    }
    emit hiding();
    m_hiding = false;
    QWidget::hideEvent(event);
}

void StreamsPanel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        m_ui->retranslateUi(this);
        m_ui->descriptionLabel->clear();
    }
    QWidget::changeEvent(event);
}

QList<QCheckBox*> StreamsPanel::Boxes() const
{
    // The indexes rest on this child order; another check box anywhere in the form would be
    // counted as an entry.
    return findChildren<QCheckBox*>();
}

QCheckBox* StreamsPanel::NoAudioBox(const QList<QCheckBox*>& boxes) const
{
    // Null before the first addItems (INT_MAX), for an empty label list (-1) and once clear() has
    // emptied the panel.
    return m_noAudioIndex >= 0 && m_noAudioIndex < boxes.size() ? boxes.at(m_noAudioIndex) : nullptr;
}

void StreamsPanel::OnApplyClicked()
{
    m_apply = true;
    hide();
}

void StreamsPanel::OnCancelClicked()
{
    m_apply = false;
    hide();
}

} // namespace Brenic
