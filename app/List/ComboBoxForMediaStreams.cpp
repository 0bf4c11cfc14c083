#include "List/ComboBoxForMediaStreams.h"

#include "List/StreamsPanel.h"

namespace Brenic {

ComboBoxForMediaStreams::ComboBoxForMediaStreams(QWidget* parent)
    : PanelComboBox(parent)
    , m_panel(new StreamsPanel(this))
{
    ConnectPanel();
}

ComboBoxForMediaStreams::~ComboBoxForMediaStreams()
{
    DisposePanel(m_panel, true);
}

void ComboBoxForMediaStreams::addItems(const QStringList& labels)
{
    m_panel->addItems(labels);
    update();
}

void ComboBoxForMediaStreams::setPresetName(const QString& name)
{
    m_panel->setPresetName(name);
}

void ComboBoxForMediaStreams::setLimitOfStreams(int limit)
{
    m_panel->setLimitOfStreams(limit);
}

void ComboBoxForMediaStreams::setCurrentIndexes(const QList<QVariant>& indexes)
{
    m_panel->setCurrentIndexes(indexes);
    update();
}

void ComboBoxForMediaStreams::clear()
{
    if (m_panel->isVisible())
        m_panel->clear();
    else
        reset();
    update();
}

void ComboBoxForMediaStreams::reset()
{
    StreamsPanel* const old = m_panel;
    m_panel = new StreamsPanel(this);
    ConnectPanel();
    DisposePanel(old, false);
}

void ComboBoxForMediaStreams::showPopupPanel()
{
    m_panel->setFocus(Qt::OtherFocusReason);
    m_panel->setFocusProxy(this);
    m_panel->adjustSize();
    m_panel->show();
    m_panel->move(mapToGlobal(QPoint(width() - m_panel->width(), height() - 1)));
}

StreamsPanel* ComboBoxForMediaStreams::GetPanel() const
{
    return m_panel;
}

QString ComboBoxForMediaStreams::FullText(const QStringList& selected)
{
    if (selected.isEmpty())
        return tr("No audio");
    QString text = selected.join(QStringLiteral(", "));
    if (text.endsWith(QStringLiteral(", ")))
        text.chop(2);
    return text;
}

QString ComboBoxForMediaStreams::DisplayText(const QStringList& selected)
{
    const QString full = FullText(selected);
    if (selected.size() >= 2)
        return QStringLiteral("(%1) ").arg(selected.size()) + full;
    return full;
}

void ComboBoxForMediaStreams::onHidePopup()
{
    clearFocus();
    hidePopup();
}

QWidget* ComboBoxForMediaStreams::PopupPanel() const
{
    return m_panel;
}

void ComboBoxForMediaStreams::paintEvent(QPaintEvent* /*event*/)
{
    const QStringList selected = m_panel->getSelectedItems();
    const QString full = FullText(selected);
    const QString display = DisplayText(selected);
    const QString shown = PaintText(display);

    setToolTip(full == shown ? QString() : FullTextToolTip(full));
}

void ComboBoxForMediaStreams::ConnectPanel()
{
    connect(m_panel, &StreamsPanel::currentIndexesChanged, this, &ComboBoxForMediaStreams::currentIndexesChanged);
    connect(m_panel, &StreamsPanel::canceled, this, &ComboBoxForMediaStreams::audioStreamsChangeCanceled);
    connect(m_panel, &StreamsPanel::hiding, this, &ComboBoxForMediaStreams::onHidePopup);
}

void ComboBoxForMediaStreams::DisposePanel(StreamsPanel* panel, bool immediately)
{
    if (!panel)
        return;
    // A replaced panel may be inside its own hide handling (a receiver refreshed the row from its
    // signal): cut it off and let the event loop delete it.
    panel->disconnect();
    panel->hide();
    if (immediately && !panel->IsHiding())
        delete panel;
    else
        panel->deleteLater();
}

} // namespace Brenic
