// Removes the folder that held a moved or deleted original once it is empty, then each parent that
// became empty in turn, one level every 100 ms; never the watched folder or anything above it, and
// it gives up at the first folder that cannot be removed.
#pragma once

#include <QDir>
#include <QObject>
#include <QString>

namespace Brenic {
namespace WatchFolder {

class DirRemover : public QObject {
    Q_OBJECT
public:
    static constexpr int STEP_MS = 100;

    // Starts at once; deletes itself when its work ends.
    DirRemover(const QString& folder, const QString& root, QObject* parent);

signals:
    // The folder is about to be removed; whoever watches it stops.
    void ForgetDirectory(const QString& path);

private slots:
    void RmDir();

private:
    bool InsideRoot() const;

    QDir m_dir;
    QString m_root;
};

} // namespace WatchFolder
} // namespace Brenic
