/*
 * Keeps the labels, preset name, limit and chosen indexes of a track chooser and passes each
 * change on to the popup panel once there is one. GetPanel builds that panel late and fills it
 * from the stored values, so the setters can be called before or after. The field's text follows
 * the panel's ticks when it exists, otherwise the stored choice. A choice made in the panel only
 * goes out as a signal: m_indexes changes solely through setCurrentIndexes and clear.
 */
#include "List/ComboBoxForMediaStreams.h"

#include "List/StreamsPanel.h"

namespace Brenic {

ComboBoxForMediaStreams::ComboBoxForMediaStreams(QWidget* parent)
    : PanelComboBox(parent)
    , m_limit(StreamsPanel::NoLimit)
{
}

ComboBoxForMediaStreams::~ComboBoxForMediaStreams()
{
    DisposePanel(m_panel, true);
}

void ComboBoxForMediaStreams::SetStreams(const QStringList& labels, const QString& presetName, int limit,
                                         const QList<QVariant>& indexes)
{
    if (labels == m_labels && presetName == m_presetName && limit == m_limit && indexes == m_indexes)
        return;
    if (labels != m_labels) {
        clear();
        addItems(labels);
    }
    setPresetName(presetName);
    setLimitOfStreams(limit);
    // Has to come after the labels: clear() drops the stored indexes too, so a choice set earlier
    // would be lost.
    setCurrentIndexes(indexes);
}

void ComboBoxForMediaStreams::addItems(const QStringList& labels)
{
    m_labels += labels;
    if (m_panel)
        m_panel->addItems(labels);
    update();
}

void ComboBoxForMediaStreams::setPresetName(const QString& name)
{
    m_presetName = name;
    if (m_panel)
        m_panel->setPresetName(name);
}

void ComboBoxForMediaStreams::setLimitOfStreams(int limit)
{
    m_limit = limit;
    if (m_panel)
        m_panel->setLimitOfStreams(limit);
}

void ComboBoxForMediaStreams::setCurrentIndexes(const QList<QVariant>& indexes)
{
    m_indexes = indexes;
    if (m_panel)
        m_panel->setCurrentIndexes(indexes);
    update();
}

void ComboBoxForMediaStreams::clear()
{
    m_labels.clear();
    m_indexes.clear();
    if (m_panel)
        m_panel->clear();
    update();
}

void ComboBoxForMediaStreams::showPopupPanel()
{
    StreamsPanel* const panel = GetPanel();
    panel->adjustSize();
    ShowPanelBelow(panel);
}

StreamsPanel* ComboBoxForMediaStreams::GetPanel()
{
    if (!m_panel) {
        m_panel = new StreamsPanel(this);
        m_panel->addItems(m_labels);
        m_panel->setPresetName(m_presetName);
        m_panel->setLimitOfStreams(m_limit);
        m_panel->setCurrentIndexes(m_indexes);
        // Connected after the filling, so that signals the panel may send meanwhile are not passed
        // on as a user's choice.
        ConnectPanel();
    }
    return m_panel;
}

QStringList ComboBoxForMediaStreams::SelectedLabels() const
{
    if (m_panel)
        return m_panel->getSelectedItems();
    QStringList selected;
    // at() needs a position inside the list, so this relies on TicksFor giving only indexes below
    // the label count.
    for (int index : StreamsPanel::TicksFor(m_labels.size(), m_limit, m_indexes))
        selected << m_labels.at(index);
    return selected;
}

QString ComboBoxForMediaStreams::FullText(const QStringList& selected)
{
    if (selected.isEmpty())
        return tr("No audio");
    QString text = selected.join(QStringLiteral(", "));
    // An empty last label leaves a dangling separator: "A" and "" join to "A, ", which is cut to
    // "A".
    if (text.endsWith(QStringLiteral(", ")))
        text.chop(2);
    return text;
}

QString ComboBoxForMediaStreams::DisplayText(const QStringList& selected)
{
    const QString full = FullText(selected);
    // Only the prefix goes through arg(), so a "%1" inside a label stays as it is; "A" and "B"
    // give "(2) A, B".
    if (selected.size() >= 2)
        return QStringLiteral("(%1) ").arg(selected.size()) + full;
    return full;
}

void ComboBoxForMediaStreams::onHidePopup()
{
    clearFocus();
    PanelComboBox::onHidePopup();
}

QWidget* ComboBoxForMediaStreams::PopupPanel() const
{
    return m_panel;
}

QString ComboBoxForMediaStreams::FieldText() const
{
    return DisplayText(SelectedLabels());
}

QString ComboBoxForMediaStreams::FieldFullText() const
{
    return FullText(SelectedLabels());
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
    // Hidden only once disconnected: a hiding signal sent from here would otherwise call
    // onHidePopup on a chooser being destroyed.
    panel->hide();
    if (immediately && !panel->IsHiding())
        delete panel;
    else
        panel->deleteLater();
}

} // namespace Brenic
