/*
 * Builds the heading from its form and keeps the text only in the form's label, which is where
 * Text() reads it back.
 */
#include "WatchFolder/WatchFolderLogSeparator.h"

#include "ui_WatchFolderLogSeparator.h"

WatchFolderLogSeparator::WatchFolderLogSeparator(const QString& text, QWidget* parent)
    : QWidget(parent), m_ui(new Ui_WatchFolderLogSeparator)
{
    m_ui->setupUi(this);
    m_ui->age->setText(text);
}

WatchFolderLogSeparator::~WatchFolderLogSeparator()
{
    delete m_ui;
}

QString WatchFolderLogSeparator::Text() const
{
    return m_ui->age->text();
}
