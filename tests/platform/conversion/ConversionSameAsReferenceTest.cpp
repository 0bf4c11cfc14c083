// The conversion worker writes the same packets as a reference build of it: a fixed clip converted
// with the "mp4" preset by both gives, stream by stream, the same packets (times, flags, bytes).
// The reference worker is named by REELSMITH_REFERENCE_CONVERT (a build of an earlier commit); the
// test is skipped without it. It guards changes that reshape the conversion without meaning to
// change its output.
#include "support/TestCatalogue.h"
#include "ConversionTestSupport.h"

#include "presets/MakeOutputSettings.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace Brenic;
using namespace ConversionTest;

namespace {

struct PacketRecord {
    int stream = 0;
    int64_t pts = 0;
    int64_t dts = 0;
    int64_t duration = 0;
    int flags = 0;
    QByteArray digest;
    bool operator==(const PacketRecord& o) const
    {
        return stream == o.stream && pts == o.pts && dts == o.dts && duration == o.duration && flags == o.flags &&
               digest == o.digest;
    }
};

std::vector<PacketRecord> Packets(const std::string& path)
{
    std::vector<PacketRecord> out;
    const Media::InputFormatPtr ctx = OpenOutput(path);
    if (!ctx)
        return out;
    const Media::PacketPtr p = Media::MakePacket();
    while (av_read_frame(ctx.get(), p.get()) >= 0) {
        PacketRecord r{p->stream_index, p->pts, p->dts, p->duration, p->flags,
                       QCryptographicHash::hash(QByteArray(reinterpret_cast<const char*>(p->data), p->size),
                                                QCryptographicHash::Sha1)};
        out.push_back(r);
        av_packet_unref(p.get());
    }
    return out;
}

WorkerResult RunWith(const QString& worker, const Media::ConversionJob& job, const QString& jobFile)
{
    job.SaveToFile(ioPath(jobFile.toStdString()));
    QProcess p;
    p.start(worker, QStringList{jobFile});
    WorkerResult r;
    if (!p.waitForFinished(540000))
        return r;
    r.crashed = p.exitStatus() != QProcess::NormalExit;
    r.exitCode = p.exitCode();
    r.errors = p.readAllStandardError().toStdString();
    return r;
}

} // namespace

TEST(ConversionSameAsReference, Mp4PresetWritesTheSamePackets)
{
    const char* reference = std::getenv("REELSMITH_REFERENCE_CONVERT");
    if (!reference || !*reference)
        GTEST_SKIP() << "REELSMITH_REFERENCE_CONVERT names no reference worker";
    EnsureCoreApplication();
    QTemporaryDir dir;
    const std::string clip = MakeClip(dir.path() + "/source.mkv", "320x240", 2.0, 25);
    SP<const Conf::IPreset> preset = Brenic::Test::Catalogue()->GetPreset("mp4");
    ASSERT_TRUE(preset);

    std::vector<PacketRecord> packets[2];
    const QString workers[2] = {QString::fromLocal8Bit(reference), QString(REELSMITH_CONVERT_PATH)};
    for (int k = 0; k < 2; ++k) {
        Media::ConversionJob job;
        job.settings = Conf::MakeOutputSettings(*preset);
        job.inputs.push_back(Input(clip, 0, {1}));
        const QString out = dir.path() + QString("/out%1.mp4").arg(k);
        job.outputPath = job.temporaryOutputPath = ioPath(out.toStdString());
        const WorkerResult result = RunWith(workers[k], job, dir.path() + QString("/job%1").arg(k));
        ASSERT_FALSE(result.crashed) << result.errors;
        ASSERT_LE(result.exitCode, 1) << result.errors;
        packets[k] = Packets(out.toStdString());
    }
    ASSERT_FALSE(packets[0].empty());
    ASSERT_EQ(packets[0].size(), packets[1].size());
    for (size_t i = 0; i < packets[0].size(); ++i)
        EXPECT_TRUE(packets[0][i] == packets[1][i]) << "packet " << i << " of stream " << packets[0][i].stream;
}
