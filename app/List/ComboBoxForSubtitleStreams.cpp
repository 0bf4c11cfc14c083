#include "List/ComboBoxForSubtitleStreams.h"

#include "List/SubtitlesPanel.h"

namespace Brenic {

ComboBoxForSubtitleStreams::ComboBoxForSubtitleStreams(QWidget* parent)
    : PanelComboBox(parent)
    , m_panel(new SubtitlesPanel(this))
{
    connect(m_panel, &SubtitlesPanel::currentIndexChanged, this, &ComboBoxForSubtitleStreams::currentIndexChanged);
    connect(m_panel, &SubtitlesPanel::encodingChanged, this, &ComboBoxForSubtitleStreams::encodingChanged);
    connect(m_panel, &SubtitlesPanel::hiding, this, &ComboBoxForSubtitleStreams::onHidePopup);
}

ComboBoxForSubtitleStreams::~ComboBoxForSubtitleStreams()
{
    m_panel->disconnect();
    m_panel->hide();
    // The chooser can go while its panel is still inside its own hide handling.
    if (m_panel->IsHiding())
        m_panel->deleteLater();
    else
        delete m_panel;
}

void ComboBoxForSubtitleStreams::addItems(const QStringList& labels)
{
    m_panel->addItems(labels);
    update();
}

void ComboBoxForSubtitleStreams::clear()
{
    m_panel->clear();
    update();
}

void ComboBoxForSubtitleStreams::setCurrentIndex(int index)
{
    m_currentIndex = index;
    m_panel->setCurrentIndex(index);
    update();
}

void ComboBoxForSubtitleStreams::setCurrentEncoding(QString encoding)
{
    m_panel->setCurrentEncoding(encoding);
}

void ComboBoxForSubtitleStreams::showPopupPanel()
{
    m_panel->setFocus(Qt::OtherFocusReason);
    m_panel->setFocusProxy(this);
    {
        // Re-marking the stored entry is no choice of the user's: report nothing.
        const QSignalBlocker blocker(m_panel);
        m_panel->show();
        m_panel->move(mapToGlobal(QPoint(width() - m_panel->width(), height() - 1)));
        m_panel->setCurrentIndex(m_currentIndex);
    }
    emit onPopupShown();
}

SubtitlesPanel* ComboBoxForSubtitleStreams::GetPanel() const
{
    return m_panel;
}

void ComboBoxForSubtitleStreams::onHidePopup()
{
    hidePopup();
}

QWidget* ComboBoxForSubtitleStreams::PopupPanel() const
{
    return m_panel;
}

void ComboBoxForSubtitleStreams::paintEvent(QPaintEvent* /*event*/)
{
    const QString full = m_panel->getSelectedItem();
    const QString shown = PaintText(full);

    setToolTip(shown != full ? FullTextToolTip(full) : tr("No Subtitles"));
}

} // namespace Brenic
