/*
 * Wraps QMessageBox with levels, a text format and a modality chosen by the parent. Both forms of
 * Exec end in the same member function, where an installed answer provider takes the place of the
 * modal loop.
 */
#include "framework/AlertBox.h"

#include <QAbstractButton>
#include <mutex>

namespace Brenic {
namespace App {

namespace {
AlertBox::AnswerProvider& Provider()
{
    // Created on first use, so it works whatever the order of static initialization. It starts
    // empty, which means boxes are shown.
    static AlertBox::AnswerProvider provider;
    return provider;
}

QMessageBox::Icon IconForLevel(int level)
{
    switch (level) {
    case 0: return QMessageBox::Information;
    case 1: return QMessageBox::Critical;
    case 2: return QMessageBox::Question;
    default: return QMessageBox::Warning;
    }
}
} // namespace

AlertBox::AlertBox(int level, const QString& caption, const QString& text, QMessageBox::StandardButtons buttons,
                   QWidget* parent, Qt::WindowFlags flags, Qt::TextFormat format)
    : QMessageBox(IconForLevel(level), caption, text, buttons, parent, flags), m_level(level)
{
    setTextFormat(format);
    // With a parent only its window is blocked; without one the whole application is.
    setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
}

void AlertBox::SetInformativeText(const QString& text)
{
    setInformativeText(text);
}

void AlertBox::SetButtonText(QMessageBox::StandardButton b, const QString& text)
{
    // button() returns null for a button this box was not given, and the call then does nothing.
    if (QAbstractButton* btn = button(b))
        btn->setText(text);
}

QMessageBox::StandardButton AlertBox::Exec()
{
    // The provider receives the finished box, so it can inspect its level, texts and buttons
    // before answering.
    if (Provider())
        return Provider()(*this);
    exec();
    return standardButton(clickedButton());
}

QMessageBox::StandardButton AlertBox::Exec(int level, const QString& caption, const QString& text,
                                           QMessageBox::StandardButtons buttons, QWidget* parent,
                                           Qt::WindowFlags flags, QMessageBox::StandardButton defaultButton,
                                           Qt::TextFormat format)
{
    AlertBox box(level, caption, text, buttons, parent, flags, format);
    // NoButton leaves the choice of default button to Qt.
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    return box.Exec();
}

void AlertBox::SetAnswerProvider(AnswerProvider provider)
{
    Provider() = std::move(provider);
}

} // namespace App
} // namespace Brenic
