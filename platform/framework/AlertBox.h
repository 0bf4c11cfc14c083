// The application's message box. Level 0 is a notice, 1 an error, 2 a question. Tests install an
// answer provider, which answers every box instead of showing it.
#pragma once

#include <QMessageBox>
#include <functional>

namespace Brenic {
namespace App {

class AlertBox : public QMessageBox {
    Q_OBJECT
public:
    using AnswerProvider = std::function<QMessageBox::StandardButton(AlertBox& box)>;

    // The text is shown as plain text unless another format is given (rich text only for texts whose
    // outside values were escaped).
    AlertBox(int level, const QString& caption, const QString& text, QMessageBox::StandardButtons buttons,
             QWidget* parent, Qt::WindowFlags flags, Qt::TextFormat format = Qt::PlainText);

    int GetLevel() const { return m_level; }
    void SetInformativeText(const QString& text);
    void SetButtonText(QMessageBox::StandardButton button, const QString& text);

    // Runs the box modally and returns the pressed button (Cancel or NoButton when it was closed).
    QMessageBox::StandardButton Exec();

    static QMessageBox::StandardButton Exec(int level, const QString& caption, const QString& text,
                                            QMessageBox::StandardButtons buttons, QWidget* parent,
                                            Qt::WindowFlags flags,
                                            QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
                                            Qt::TextFormat format = Qt::PlainText);

    // Replaces showing with a function that answers each box; an empty function restores showing.
    static void SetAnswerProvider(AnswerProvider provider);

private:
    int m_level;
};

} // namespace App
} // namespace Brenic
