#include "engine/ConversionJobRunner.h"

#include "engine/ConversionJournal.h"
#include "engine/ConversionOutputName.h"
#include "engine/ConversionWorkerLine.h"

#include "core/AppLocations.h"
#include "core/ChildProcess.h"

#include <glog/logging.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace Brenic {

namespace {

const size_t kKeptErrorLines = 20;
const int kMaxLineBytes = 64 * 1024;
// How long the end of killed workers is awaited (a killed process ends at once; this bounds a
// system that does not reap it).
const int kWorkerExitWait = 2000;

QString ToQ(const ioPath& p)
{
    return p.ToQString();
}

// Creates a new, empty file of a free temporary name beside the final one, recorded in the journal
// before it is made; empty on failure (errno set). The name is ".<stem>.part-<tag><ext>", the stem
// shortened so that the name fits the folder's limit whenever the final name does.
ioPath CreateTemporaryBeside(const ioPath& final, ConversionJournal* journal)
{
    const std::filesystem::path& p = final.native();
    const size_t limit = NameLimit(p.parent_path());
    const std::string stem = p.stem().string();
    const std::string extension = p.extension().string();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string tag = QString::number(QRandomGenerator::global()->generate(), 36).toStdString();
        const std::string fixed = "." + std::string(".part-") + tag;
        const size_t room = limit > fixed.size() + extension.size() ? limit - fixed.size() - extension.size() : 0;
        std::string name = "." + CutUtf8(stem, room) + ".part-" + tag + extension;
        if (name.size() > limit)
            name = "." + tag + ".part";
        const ioPath candidate = p.parent_path() / name;
        if (journal)
            journal->Record(ConversionJournal::Kind::TemporaryOutput, candidate);
        const int fd = ::open(candidate.utf8string().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            return candidate;
        }
        const int err = errno;
        if (journal)
            journal->Forget(candidate);  // not made by us
        errno = err;
        if (errno != EEXIST)
            return ioPath();
    }
    errno = EEXIST;
    return ioPath();
}

// Makes a new private folder for the job file in the temporary folder, recorded in the journal
// before it is made; empty on failure.
ioPath CreateJobFolder(ConversionJournal* journal)
{
    const std::filesystem::path temp = QDir::tempPath().toStdString();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString tag = QString::number(QRandomGenerator::global()->generate64(), 36);
        const ioPath candidate = temp / (ConversionJournal::JOB_FOLDER_PREFIX + tag.toStdString());
        if (journal)
            journal->Record(ConversionJournal::Kind::JobFolder, candidate);
        if (::mkdir(candidate.native().c_str(), 0700) == 0)
            return candidate;
        const int err = errno;
        if (journal)
            journal->Forget(candidate);
        if (err != EEXIST)
            return ioPath();
    }
    return ioPath();
}

// Moves the file from one name to another unless a file has the other name (false with errno
// EEXIST then); false with errno on any other failure.
bool MoveWithoutReplacing(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without that call: a hard link cannot replace either.
    if (::link(from.c_str(), to.c_str()) != 0)
        return false;
    ::unlink(from.c_str());
    return true;
}

} // namespace

ConversionJobRunner::ConversionJobRunner(QString workerProgram, QObject* parent)
    : QObject(parent), m_program(workerProgram.isEmpty() ? DefaultWorkerProgram() : std::move(workerProgram))
{
    qRegisterMetaType<Brenic::ConversionJobRunner::Outcome>();
    m_graceTimer = new QTimer(this);
    m_graceTimer->setSingleShot(true);
    connect(m_graceTimer, &QTimer::timeout, this, &ConversionJobRunner::OnGraceElapsed);
}

ConversionJobRunner::~ConversionJobRunner()
{
    KillWorker();
    WaitForWorkerExit(QDeadlineTimer(kWorkerExitWait));
    if (!m_finished)
        RemoveTemporary();
    RemoveJobFolder();
}

void ConversionJobRunner::KillWorker()
{
    if (!m_process)
        return;
    m_process->disconnect(this);
    if (m_process->IsRunning())
        m_process->Kill();
}

void ConversionJobRunner::WaitForWorkerExit(const QDeadlineTimer& deadline)
{
    if (m_process && m_process->IsRunning())
        m_process->WaitForFinished(int(std::max<qint64>(0, deadline.remainingTime())));
}

QString ConversionJobRunner::DefaultWorkerProgram()
{
    return Core::AppLocations::HelperProgram(QCoreApplication::applicationDirPath(), QStringLiteral("reelsmith-convert"));
}

bool ConversionJobRunner::Start(const Media::ConversionJob& job)
{
    if (!m_finished)
        return false;
    m_finished = false;
    m_job = job;
    m_finalPath = job.outputPath;
    m_tempPath = ioPath();
    m_outBuffer.clear();
    m_errBuffer.clear();
    m_errorLines.clear();
    m_warnings.clear();
    m_error = Proc::ProcessingError();
    m_lastErrorCode = 0;
    m_lastErrorCodec.clear();
    m_sawDone = false;
    m_paused = false;
    m_stopping = false;

    if (m_finalPath.empty()) {
        Fail(Proc::TE_CANNOT_CREATE_OUTPUT, "No output name");
        return true;
    }
    // Never over an input, and over a file that exists only when the job asks for it: else a free name
    // beside the wanted one.
    PathList inputs;
    for (const Media::ConversionInput& in : job.inputs)
        inputs.push_back(in.path);
    if (!m_job.replaceExisting || !MayReplaceWithOutput(m_finalPath, inputs)) {
        m_job.replaceExisting = false;
        m_finalPath = MakeFreeOutputPath(m_finalPath, inputs);
    }
    m_job.outputPath = m_finalPath;
    m_tempPath = CreateTemporaryBeside(m_finalPath, m_journal);
    if (m_tempPath.empty()) {
        const int err = errno;
        Fail(err == ENOSPC || err == EDQUOT ? Proc::TE_NO_SPACE_ON_VOLUME : Proc::TE_CANNOT_CREATE_OUTPUT,
             "Cannot create a file in " + m_finalPath.parent_path().utf8string() + ": " + std::strerror(err));
        return true;
    }
    m_job.temporaryOutputPath = m_tempPath;

    RemoveJobFolder();
    m_jobFolder = CreateJobFolder(m_journal);
    const QString jobFile = m_jobFolder.empty() ? QString() : (m_jobFolder / ioPath("job.json")).ToQString();
    try {
        if (jobFile.isEmpty())
            throw std::runtime_error("Cannot create a private temporary folder");
        m_job.workFolder = m_jobFolder;
        m_job.SaveToFile(ioPath(jobFile.toStdString()));
    } catch (const std::exception& e) {
        Fail(Proc::TE_INTERNAL_ERROR, e.what());
        return true;
    }

    if (m_process) {
        // Start may run inside the previous process's finished signal: delete it later.
        m_process->disconnect(this);
        m_process->deleteLater();
    }
    m_process = new Core::ChildProcess(this);
    connect(m_process, &Core::ChildProcess::ReadyReadStandardOutput, this, &ConversionJobRunner::OnReadyReadOutput);
    connect(m_process, &Core::ChildProcess::ReadyReadStandardError, this, &ConversionJobRunner::OnReadyReadError);
    connect(m_process, &Core::ChildProcess::Finished, this, &ConversionJobRunner::OnProcessFinished);
    // The run names the input and the output already; this is for tracing the runner only.
    VLOG(1) << "Converting into " << m_finalPath.utf8string();
    // The worker ends with this process (it watches its parent itself), and at once if this
    // process is already gone when it starts.
    QString error;
    if (!m_process->Start(m_program, QStringList{"--parent-pid", QString::number(::getpid()), jobFile}, &error))
        Fail(Proc::TE_INTERNAL_ERROR,
             "Cannot start the conversion worker " + m_program.toStdString() + ": " + error.toStdString());
    return true;
}

void ConversionJobRunner::Pause()
{
    if (!IsRunning() || m_paused || m_stopping)
        return;
    if (::kill(m_process->ProcessId(), SIGSTOP) == 0)
        m_paused = true;
}

void ConversionJobRunner::Resume()
{
    if (!IsRunning() || !m_paused)
        return;
    if (::kill(m_process->ProcessId(), SIGCONT) == 0)
        m_paused = false;
}

void ConversionJobRunner::Stop()
{
    if (m_finished)
        return;
    if (!IsRunning()) {
        m_stopping = true;
        return;  // not started yet: the start error or the finish reports it
    }
    m_stopping = true;
    m_process->Terminate();
    if (m_paused) {
        // A stopped process only sees SIGTERM once it runs again.
        ::kill(m_process->ProcessId(), SIGCONT);
        m_paused = false;
    }
    m_graceTimer->start(m_gracePeriod);
}

bool ConversionJobRunner::IsRunning() const
{
    return m_process && m_process->IsRunning();
}

qint64 ConversionJobRunner::ProcessId() const
{
    return IsRunning() ? m_process->ProcessId() : 0;
}

void ConversionJobRunner::OnGraceElapsed()
{
    if (IsRunning()) {
        LOG(WARNING) << "The conversion worker did not stop in time; killing it";
        m_process->Kill();
    }
}

void ConversionJobRunner::OnReadyReadOutput()
{
    m_outBuffer += m_process->ReadAllStandardOutput();
    int newline;
    while ((newline = m_outBuffer.indexOf('\n')) >= 0) {
        const std::string line = m_outBuffer.left(newline).toStdString();
        m_outBuffer.remove(0, newline + 1);
        HandleLine(line);
    }
    if (m_outBuffer.size() > kMaxLineBytes) {
        HandleLine(m_outBuffer.toStdString());
        m_outBuffer.clear();
    }
}

void ConversionJobRunner::OnReadyReadError()
{
    m_errBuffer += m_process->ReadAllStandardError();
    int newline;
    while ((newline = m_errBuffer.indexOf('\n')) >= 0) {
        const QByteArray line = m_errBuffer.left(newline).trimmed();
        m_errBuffer.remove(0, newline + 1);
        if (!line.isEmpty())
            KeepErrorLine(line.toStdString());
    }
    if (m_errBuffer.size() > kMaxLineBytes) {
        KeepErrorLine(m_errBuffer.left(kMaxLineBytes).toStdString());
        m_errBuffer.clear();
    }
}

void ConversionJobRunner::KeepErrorLine(const std::string& line)
{
    m_errorLines.push_back(line);
    while (m_errorLines.size() > kKeptErrorLines)
        m_errorLines.pop_front();
}

std::vector<std::string> ConversionJobRunner::LastErrorLines() const
{
    return std::vector<std::string>(m_errorLines.begin(), m_errorLines.end());
}

void ConversionJobRunner::HandleLine(const std::string& text)
{
    const ConversionWorkerLine line = ConversionWorkerLine::Parse(text);
    switch (line.kind) {
    case ConversionWorkerLine::Progress:
        emit ProgressChanged(line.fraction, line.speed, line.remaining);
        break;
    case ConversionWorkerLine::Warning:
        m_warnings.push_back(line.text);
        emit WarningReported(QString::fromStdString(line.text));
        break;
    case ConversionWorkerLine::Error:
        m_lastErrorCode = line.code;
        m_lastErrorCodec = line.codecId;
        KeepErrorLine(line.text);
        break;
    case ConversionWorkerLine::Done:
        m_sawDone = true;
        break;
    case ConversionWorkerLine::Unknown:
        if (!line.text.empty())
            KeepErrorLine(line.text);
        break;
    }
}

void ConversionJobRunner::OnProcessFinished(int exitCode, bool crashed)
{
    if (m_finished)
        return;
    m_graceTimer->stop();
    OnReadyReadOutput();
    OnReadyReadError();
    if (!m_outBuffer.isEmpty()) {
        HandleLine(m_outBuffer.toStdString());  // a last line without its newline
        m_outBuffer.clear();
    }
    if (m_stopping) {
        Finish(Outcome::Stopped);
        return;
    }
    if (crashed) {
        KeepErrorLine("The conversion worker ended by signal " + std::to_string(exitCode));
        m_error = Proc::ProcessingError(Proc::TE_CONVERSION_EXCEPTION, m_lastErrorCodec, LastErrorLines());
        Finish(Outcome::Failed);
        return;
    }
    if ((exitCode == 0 || exitCode == 1) && m_sawDone) {
        if (!MoveToFinal()) {
            m_error = Proc::ProcessingError(Proc::TE_CANNOT_CREATE_OUTPUT, std::string(), LastErrorLines());
            Finish(Outcome::Failed);
            return;
        }
        Finish(exitCode == 0 ? Outcome::Succeeded : Outcome::SucceededWithWarnings);
        return;
    }
    const Proc::TranscodingErrors code =
        m_lastErrorCode > 0 ? Proc::TranscodingErrors(m_lastErrorCode) : Proc::TE_INTERNAL_ERROR;
    m_error = Proc::ProcessingError(code, m_lastErrorCodec, LastErrorLines());
    Finish(Outcome::Failed);
}

bool ConversionJobRunner::MoveToFinal()
{
    PathList inputs;
    for (const Media::ConversionInput& in : m_job.inputs)
        inputs.push_back(in.path);
    // The old file is replaced in one step, only now that the new one is complete.
    if (m_job.replaceExisting && MayReplaceWithOutput(m_finalPath, inputs)) {
        if (std::rename(m_tempPath.utf8string().c_str(), m_finalPath.utf8string().c_str()) == 0) {
            if (m_journal)
                m_journal->Forget(m_tempPath);
            return true;
        }
        LOG(WARNING) << "Cannot replace " << m_finalPath.utf8string() << ": " << std::strerror(errno)
                     << "; the output takes a free name";
    }
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const ioPath target = MakeFreeOutputPath(m_finalPath, inputs);
        // No replace: a file that appeared meanwhile under that name stays untouched.
        if (MoveWithoutReplacing(m_tempPath.utf8string(), target.utf8string())) {
            m_finalPath = target;
            if (m_journal)
                m_journal->Forget(m_tempPath);
            return true;
        }
        if (errno == EEXIST)
            continue;
        KeepErrorLine("Cannot rename the output to " + target.utf8string() + ": " + std::strerror(errno));
        return false;
    }
    return false;
}

void ConversionJobRunner::RemoveTemporary()
{
    if (m_tempPath.empty())
        return;
    if (QFile::remove(ToQ(m_tempPath)) && m_journal)
        m_journal->Forget(m_tempPath);
}

void ConversionJobRunner::RemoveJobFolder()
{
    if (m_jobFolder.empty())
        return;
    std::error_code ec;
    std::filesystem::remove_all(m_jobFolder.native(), ec);
    if (ec)
        LOG(WARNING) << "Cannot remove the job folder " << m_jobFolder.utf8string() << ": " << ec.message();
    else if (m_journal)
        m_journal->Forget(m_jobFolder);
    m_jobFolder = ioPath();
}

void ConversionJobRunner::Fail(Proc::TranscodingErrors code, const std::string& message)
{
    LOG(ERROR) << message;
    KeepErrorLine(message);
    m_error = Proc::ProcessingError(code, std::string(), LastErrorLines());
    // Reported from the event loop, so that a caller of Start sees it after Start returned.
    QTimer::singleShot(0, this, [this] {
        if (!m_finished)
            Finish(Outcome::Failed);
    });
}

void ConversionJobRunner::Finish(Outcome outcome)
{
    if (m_finished)
        return;
    if (outcome != Outcome::Succeeded && outcome != Outcome::SucceededWithWarnings)
        RemoveTemporary();
    m_finished = true;
    m_paused = false;
    RemoveJobFolder();
    emit Finished(outcome);
}

} // namespace Brenic
