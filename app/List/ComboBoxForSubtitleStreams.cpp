/*
 * Stores the entries, the chosen index and the encoding of a subtitle chooser and mirrors them
 * into a popup panel that GetPanel builds on first use. What the user picks in the panel is only
 * passed on as a signal; the stored index and encoding change when the receiver calls the setters,
 * and opening the popup marks the stored index again.
 */
#include "List/ComboBoxForSubtitleStreams.h"

#include "List/SubtitlesPanel.h"

namespace Brenic {

ComboBoxForSubtitleStreams::ComboBoxForSubtitleStreams(QWidget* parent)
    : PanelComboBox(parent)
{
}

ComboBoxForSubtitleStreams::~ComboBoxForSubtitleStreams()
{
    if (!m_panel)
        return;
    // Comes before hide(), so that no signal of the closing panel reaches the half-destroyed
    // chooser.
    m_panel->disconnect();
    m_panel->hide();
    // The chooser can go while its panel is still inside its own hide handling.
    if (m_panel->IsHiding())
        m_panel->deleteLater();
    else
        delete m_panel;
}

void ComboBoxForSubtitleStreams::SetStreams(const QStringList& labels, int index, const QString& encoding)
{
    if (labels != m_labels) {
        // clear() leaves the index and encoding alone, so both are set again below, for the
        // refilled panel too.
        clear();
        addItems(labels);
    } else if (index == m_currentIndex && encoding == m_encoding) {
        return;
    }
    setCurrentIndex(index);
    setCurrentEncoding(encoding);
}

void ComboBoxForSubtitleStreams::addItems(const QStringList& labels)
{
    m_labels += labels;
    if (m_panel)
        m_panel->addItems(labels);
    update();
}

void ComboBoxForSubtitleStreams::clear()
{
    m_labels.clear();
    if (m_panel)
        m_panel->clear();
    update();
}

void ComboBoxForSubtitleStreams::setCurrentIndex(int index)
{
    m_currentIndex = index;
    if (m_panel)
        m_panel->setCurrentIndex(index);
    update();
}

void ComboBoxForSubtitleStreams::setCurrentEncoding(QString encoding)
{
    m_encoding = encoding;
    if (m_panel)
        m_panel->setCurrentEncoding(encoding);
}

SubtitlesPanel* ComboBoxForSubtitleStreams::GetPanel()
{
    if (!m_panel) {
        m_panel = new SubtitlesPanel(this);
        m_panel->addItems(m_labels);
        m_panel->setCurrentIndex(m_currentIndex);
        m_panel->setCurrentEncoding(m_encoding);
        // Connected last: filling the panel above must not look like a choice.
        connect(m_panel, &SubtitlesPanel::currentIndexChanged, this, &ComboBoxForSubtitleStreams::currentIndexChanged);
        connect(m_panel, &SubtitlesPanel::encodingChanged, this, &ComboBoxForSubtitleStreams::encodingChanged);
        connect(m_panel, &SubtitlesPanel::hiding, this, &ComboBoxForSubtitleStreams::onHidePopup);
    }
    return m_panel;
}

// Without a panel and with three labels, indexes 0 and 1 give their text, while 2 and -1 give an
// empty string.
QString ComboBoxForSubtitleStreams::SelectedText() const
{
    if (m_panel)
        return m_panel->getSelectedItem();
    // The last entry asks for a file; it has no button and is never shown as the choice.
    return m_currentIndex >= 0 && m_currentIndex + 1 < m_labels.size() ? m_labels.at(m_currentIndex) : QString();
}

void ComboBoxForSubtitleStreams::showPopupPanel()
{
    SubtitlesPanel* const panel = GetPanel();
    {
        // Re-marking the stored entry is no choice of the user's: report nothing.
        const QSignalBlocker blocker(panel);
        ShowPanelBelow(panel);
        panel->setCurrentIndex(m_currentIndex);
    }
    // Sent after the blocker's scope has ended, so a receiver that acts on the panel gets its
    // signals again.
    emit onPopupShown();
}

QWidget* ComboBoxForSubtitleStreams::PopupPanel() const
{
    return m_panel;
}

QString ComboBoxForSubtitleStreams::FieldText() const
{
    return SelectedText();
}

QString ComboBoxForSubtitleStreams::PlainFieldToolTip() const
{
    return tr("No Subtitles");
}

} // namespace Brenic
