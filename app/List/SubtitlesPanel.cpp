/*
 * Reports subtitle choices as entry indexes the moment they are made, with nothing kept back for
 * closing. With n labels, entries 0 to n-2 have radio buttons, the last of those being no
 * subtitles, and entry n-1 belongs to the add button. Buttons are looked up by creation order at
 * each use, not stored. The selected text is set by setCurrentIndex alone, so it follows a click
 * only once that is called.
 */
#include "List/SubtitlesPanel.h"

#include "ui_SubtitlesPanel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QRadioButton>

namespace Brenic {

namespace {

struct Encoding {
    const char* name;
    const char* value;
};

// Stored values go to the engine as they stand: their letter case matters.
const Encoding ENCODINGS[] = {
    {QT_TRANSLATE_NOOP("Brenic::SubtitlesPanel", "Auto"), ""},
    {QT_TRANSLATE_NOOP("Brenic::SubtitlesPanel", "UTF-8"), "utf-8"},
    {QT_TRANSLATE_NOOP("Brenic::SubtitlesPanel", "Windows-1251"), "cp1251"},
    {QT_TRANSLATE_NOOP("Brenic::SubtitlesPanel", "Western European Languages with Euro (ISO-8859-15)"), "ISO-8859-15"},
    {QT_TRANSLATE_NOOP("Brenic::SubtitlesPanel", "Central and Eastern European (Windows-1250)"), "Windows-1250"},
    {QT_TRANSLATE_NOOP("Brenic::SubtitlesPanel", "Esperanto, Galician, Maltese, Turkish (ISO-8859-3)"), "ISO-8859-3"},
    {QT_TRANSLATE_NOOP("Brenic::SubtitlesPanel", "Modern Greek (ISO-8859-7)"), "ISO-8859-7"},
    {QT_TRANSLATE_NOOP("Brenic::SubtitlesPanel", "Turkish (ISO-8859-9)"), "ISO-8859-9"},
    {QT_TRANSLATE_NOOP("Brenic::SubtitlesPanel", "Baltic (ISO-8859-13)"), "ISO-8859-13"},
    {QT_TRANSLATE_NOOP("Brenic::SubtitlesPanel", "Hebrew charsets (ISO-8859-8)"), "ISO-8859-8"},
    {QT_TRANSLATE_NOOP("Brenic::SubtitlesPanel", "Russian (KOI8-R)"), "KOI8-R"},
    {QT_TRANSLATE_NOOP("Brenic::SubtitlesPanel", "Ukrainian, Belarusian (KOI8-U/RU)"), "KOI8-U"},
    {QT_TRANSLATE_NOOP("Brenic::SubtitlesPanel", "Simplified Chinese charset (CP936)"), "CP936"},
    {QT_TRANSLATE_NOOP("Brenic::SubtitlesPanel", "Traditional Chinese charset (BIG5)"), "BIG5"},
    {QT_TRANSLATE_NOOP("Brenic::SubtitlesPanel", "Japanese charsets (SHIFT-JIS/CP932)"), "CP932"},
};

// In pixels, measured with the combo's font.
const int MAX_ENCODING_TEXT_WIDTH = 260;

// Button texts treat '&' as a mnemonic marker; track titles must show as they are.
QString ToButtonText(const QString& label)
{
    return QString(label).replace(QLatin1Char('&'), QLatin1String("&&"));
}

QString FromButtonText(const QString& text)
{
    return QString(text).replace(QLatin1String("&&"), QLatin1String("&"));
}

} // namespace

SubtitlesPanel::SubtitlesPanel(QWidget* /*parent*/)
    : QWidget(nullptr, Qt::Popup)
    , m_ui(new Ui_SubtitlesPanel)
{
    m_ui->setupUi(this);
    setWindowFlags(Qt::Popup);
    RefillEncodingCombo();
    connect(m_ui->encodingCombo, QOverload<int>::of(&QComboBox::activated), this, &SubtitlesPanel::OnEncodingChanged);
    connect(m_ui->addButton, &QToolButton::clicked, this, &SubtitlesPanel::onAddSubtitle);
}

SubtitlesPanel::~SubtitlesPanel()
{
    delete m_ui;
}

void SubtitlesPanel::addItems(const QStringList& labels)
{
    const int count = labels.size();
    // Four labels give buttons 0 to 2 and add index 3; an empty list gives -1 for both, which
    // skips the move to the top below.
    m_buttonCount = count - 1;
    m_addIndex = count - 1;
    // Two labels mean no subtitles and the add entry only, so there are no tracks to set apart.
    m_ui->line->setVisible(count != 2);
    for (int k = 0; k + 1 < count; ++k) {
        auto* button = new QRadioButton(ToButtonText(labels.at(k)));
        connect(button, &QRadioButton::toggled, this, &SubtitlesPanel::onStateChanged);
        m_ui->streamsChBoxLayout->addWidget(button);
    }
    // Draw the no-subtitles button on top, above the separator; the button order (and so every index) stays.
    if (m_buttonCount >= 0) {
        if (QLayoutItem* item = m_ui->streamsChBoxLayout->takeAt(m_buttonCount))
            m_ui->streamsChBoxLayout->insertItem(0, item);
    }
}

void SubtitlesPanel::clear()
{
    qDeleteAll(Buttons());
}

void SubtitlesPanel::setCurrentIndex(int index)
{
    const QList<QRadioButton*> buttons = Buttons();
    if (index >= 0 && index < buttons.size()) {
        // The text must be set before setChecked, which emits currentIndexChanged at once when the
        // tick moves: a listener asking getSelectedItem then gets the new text.
        m_selectedText = FromButtonText(buttons.at(index)->text());
        m_ui->encodingCombo->setEnabled(true);
        buttons.at(index)->setChecked(true);
    } else {
        m_selectedText.clear();
        m_ui->encodingCombo->setEnabled(false);
    }
}

// Setting the combo's index from code does not raise activated, so encodingChanged is not sent
// back to the caller. An unknown encoding leaves the combo as it was.
void SubtitlesPanel::setCurrentEncoding(QString encoding)
{
    for (int i = 0; i < m_ui->encodingCombo->count(); ++i) {
        if (m_ui->encodingCombo->itemData(i, Qt::UserRole).toString() == encoding) {
            m_ui->encodingCombo->setCurrentIndex(i);
            return;
        }
    }
}

QString SubtitlesPanel::getSelectedItem() const
{
    return m_selectedText;
}

int SubtitlesPanel::countOfCheckedItems() const
{
    int count = 0;
    for (QRadioButton* button : Buttons())
        count += button->isChecked() ? 1 : 0;
    return count;
}

void SubtitlesPanel::RefillEncodingCombo()
{
    QComboBox* const combo = m_ui->encodingCombo;
    // Refilling makes the first entry current, with no encodingChanged; setCurrentEncoding brings
    // a choice back.
    combo->clear();
    const QFontMetrics metrics(combo->font());
    for (const Encoding& encoding : ENCODINGS) {
        // tr finds these names only under the context they were marked with, so a renamed class or
        // namespace needs new marks in the table. Cutting the middle keeps the charset at the end
        // of a long name readable.
        const QString name = metrics.elidedText(tr(encoding.name), Qt::ElideMiddle, MAX_ENCODING_TEXT_WIDTH);
        combo->addItem(name, QString::fromLatin1(encoding.value));
    }
}

bool SubtitlesPanel::IsHiding() const
{
    return m_hiding;
}

void SubtitlesPanel::hideEvent(QHideEvent* event)
{
    m_hiding = true;
    emit hiding();
    m_hiding = false;
    QWidget::hideEvent(event);
}

void SubtitlesPanel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        m_ui->retranslateUi(this);
        RefillEncodingCombo();
    }
    QWidget::changeEvent(event);
}

// Runs for a lost tick as well as a new one, so moving the choice from button 0 to button 2
// reports both indexes. When a lone button is clicked off, ticking it again calls this slot a
// second time before the outer emit.
void SubtitlesPanel::onStateChanged(bool state)
{
    const QList<QRadioButton*> buttons = Buttons();
    const int k = buttons.indexOf(qobject_cast<QRadioButton*>(sender()));
    if (k < 0)
        return;
    // A lone button can be unticked by a click; one choice always stays made.
    if (!state && countOfCheckedItems() == 0 && m_buttonCount != INT_MAX)
        buttons.at(k)->setChecked(true);
    emit currentIndexChanged(k);
}

void SubtitlesPanel::OnEncodingChanged(int index)
{
    // The stored value is sent, not the translated and perhaps shortened text on show.
    emit encodingChanged(m_ui->encodingCombo->itemData(index, Qt::UserRole).toString());
}

void SubtitlesPanel::onAddSubtitle()
{
    // Asks for a file through the same signal as a choice: with four labels it sends 3, and no
    // button changes its tick.
    emit currentIndexChanged(m_addIndex);
}

QList<QRadioButton*> SubtitlesPanel::Buttons() const
{
    return findChildren<QRadioButton*>();
}

} // namespace Brenic
