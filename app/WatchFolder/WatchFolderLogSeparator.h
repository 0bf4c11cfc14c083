// A heading of the watch folder's log viewer that says how old the rows below it are.
#pragma once

#include <QString>
#include <QWidget>

class Ui_WatchFolderLogSeparator;

class WatchFolderLogSeparator : public QWidget {
    Q_OBJECT
public:
    WatchFolderLogSeparator(const QString& text, QWidget* parent);
    ~WatchFolderLogSeparator() override;

    QString Text() const;

private:
    Ui_WatchFolderLogSeparator* m_ui;
};
