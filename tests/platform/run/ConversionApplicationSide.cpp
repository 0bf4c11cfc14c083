// The application side of a conversion, as a program of its own that a test can kill:
//   conversion-side <journal folder>                      starts and ends (the start-up clean-up only)
//   conversion-side <journal folder> <clip> <out folder>  converts the clip, pauses on the first
//                                                         progress from the worker, prints "paused"
//                                                         and waits to be killed
#include "engine/ITranscoderModelEvent.h"
#include "engine/Transcoder.h"
#include "engine/TranscoderModel.h"
#include "support/TestCatalogue.h"

#include <QCoreApplication>

#include <atomic>
#include <cstdio>

using namespace Brenic;

namespace {

class PauseOnFirstProgress : public ITranscoderModelEvent {
public:
    explicit PauseOnFirstProgress(Transcoder& transcoder) : m_transcoder(transcoder) {}
    void OnItemProgressChanged(const std::string&, const Progress& progress) override
    {
        // The first report with output written comes from the running worker.
        if (progress.elapsed > 0 && !m_pauseAsked.exchange(true))
            m_transcoder.Pause();
    }
    void OnModelStatusChanged(unsigned status) override
    {
        if ((status & TranscoderModel::STATUS_PAUSED) && !m_told.exchange(true)) {
            std::printf("paused\n");
            std::fflush(stdout);
        }
    }
    void OnAllTranscodingCompleted(bool, const PathList&) override
    {
        std::printf("finished\n");  // the test fails on this: the conversion should never end
        std::fflush(stdout);
    }

private:
    Transcoder& m_transcoder;
    std::atomic<bool> m_pauseAsked{false};
    std::atomic<bool> m_told{false};
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: %s <journal folder> [<clip> <out folder>]\n", argv[0]);
        return 2;
    }
    QCoreApplication app(argc, argv);
    Transcoder transcoder;
    transcoder.SetWorkerProgram(REELSMITH_CONVERT_PATH);
    transcoder.UseConversionJournal(ioPath(argv[1]));
    if (argc == 2)
        return 0;

    PauseOnFirstProgress observer(transcoder);
    TranscoderModel& model = transcoder.GetModel();
    model.RegisterEventHandler(&observer);
    model.SetDestinationDirectoryPath(ioPath(argv[3]));
    model.AddListItems({ioPath(argv[2])}, ioPath(argv[3]), Test::Catalogue()->GetPreset("mp4"));
    model.WaitForAnalysis();
    model.SelectAllItems(true);
    transcoder.Start();
    const int code = app.exec();
    model.UnregisterEventHandler(&observer);
    return code;
}
