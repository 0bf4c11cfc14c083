#include "WatchFolder/WatchFolderLogString.h"

#include "ui_WatchFolderLogString.h"
#include "widgets/PlainToolTip.h"

#include <QStyle>

WatchFolderLogString::WatchFolderLogString(const QString& date, const QString& time, const QString& details,
                                           const QString& level, QWidget* parent)
    : QWidget(parent), m_ui(new Ui_WatchFolderLogString)
{
    m_ui->setupUi(this);
    m_ui->date->setText(date);
    m_ui->time->setText(time);
    m_ui->details->setText(details);
    // A long message is shown whole in its tool tip, as it stands: it holds file names, which a
    // tool tip would otherwise take for markup.
    m_ui->details->setToolTip(Brenic::Gui::PlainToolTip(details.trimmed()));
    SetLogLevel(level);
}

WatchFolderLogString::~WatchFolderLogString()
{
    delete m_ui;
}

void WatchFolderLogString::SetLogLevel(const QString& level)
{
    m_logLevel = level;
    repolish();
}

void WatchFolderLogString::repolish()
{
    style()->unpolish(this);
    style()->polish(this);
}

QString WatchFolderLogString::DateText() const
{
    return m_ui->date->text();
}

QString WatchFolderLogString::TimeText() const
{
    return m_ui->time->text();
}

QString WatchFolderLogString::DetailsText() const
{
    return m_ui->details->text();
}
