/*
 * Builds a row of four icon buttons and turns their clicks into the panel's own signals. It holds
 * no cutting logic: whoever listens does the work and reports back through the enable setters.
 * Texts are set apart from construction, so that a language change can set them again on the
 * existing buttons.
 */
#include "Player/TrimControlPanel.h"

#include "widgets/PlayerIcons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QToolButton>

namespace Brenic {

namespace {

// The parent owns the button, so the panel's plain pointers need no delete.
QToolButton* MakeButton(QWidget* parent, const char* name, const QIcon& icon)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setEnabled(false);
    button->setAutoRaise(true);
    button->setIcon(icon);
    return button;
}

} // namespace

TrimControlPanel::TrimControlPanel(QWidget* parent)
    : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName("TrimControlPanel");
    resize(128, 26);
    auto* layout = new QHBoxLayout(this);
    layout->setObjectName("horizontalLayout");
    layout->setSpacing(4);
    layout->setContentsMargins(0, 0, 0, 0);
    // The scissors and the trash can that the trim page's help names, and the undo and redo arrows
    // drawn alike (so that disabled they are dimmed alike).
    m_addMarker = MakeButton(this, "addMarkerButton", Gui::MakePlayerIcon(Gui::PlayerIcon::Scissors));
    m_cutInterval = MakeButton(this, "cutIntervalButton", Gui::MakePlayerIcon(Gui::PlayerIcon::Trash));
    m_undo = MakeButton(this, "undoButton", Gui::MakePlayerIcon(Gui::PlayerIcon::Undo));
    m_redo = MakeButton(this, "redoButton", Gui::MakePlayerIcon(Gui::PlayerIcon::Redo));
    // The order of this list is the order from left to right in the row.
    for (QToolButton* b : {m_addMarker, m_cutInterval, m_undo, m_redo})
        layout->addWidget(b);
    // Signal is connected to signal, so a click passes straight on; a disabled button emits none.
    connect(m_addMarker, &QToolButton::clicked, this, &TrimControlPanel::AddMarkerClicked);
    connect(m_cutInterval, &QToolButton::clicked, this, &TrimControlPanel::CutIntervalClicked);
    connect(m_undo, &QToolButton::clicked, this, &TrimControlPanel::UndoClicked);
    connect(m_redo, &QToolButton::clicked, this, &TrimControlPanel::RedoClicked);
    // Comes last because it dereferences all four buttons.
    Retranslate();
}

void TrimControlPanel::SetAddMarkerEnabled(bool enabled) { m_addMarker->setEnabled(enabled); }
void TrimControlPanel::SetCutButtonEnabled(bool enabled) { m_cutInterval->setEnabled(enabled); }
void TrimControlPanel::SetUndoButtonEnabled(bool enabled) { m_undo->setEnabled(enabled); }
void TrimControlPanel::SetRedoButtonEnabled(bool enabled) { m_redo->setEnabled(enabled); }

void TrimControlPanel::Retranslate()
{
    setWindowTitle(tr("Form"));
    m_addMarker->setToolTip(tr("Cut here. Cut the file in the current position."));
    m_cutInterval->setToolTip(tr("Delete fragment. Cut out the currently selected fragment."));
    m_cutInterval->setShortcut(QKeySequence(tr("Del, Backspace")));
    m_undo->setToolTip(tr("Undo. Undo the last cutting action."));
    m_redo->setToolTip(tr("Redo. Redo the last cutting action."));
}

void TrimControlPanel::changeEvent(QEvent* event)
{
    // tr() looks a text up only when called, so texts already set keep the old language until they
    // are set again. The event still goes to the base class, which handles the other kinds of
    // change.
    if (event->type() == QEvent::LanguageChange)
        Retranslate();
    QWidget::changeEvent(event);
}

} // namespace Brenic
