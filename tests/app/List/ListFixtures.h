// Shared fixture of the file list tests: the real engine model on generated clips, the list model
// over it checked by QAbstractItemModelTester, and waiting for the engine's events.
#pragma once

#include "List/MediaFileListModel.h"
#include "app/List/RowFixtures.h"
#include "engine/TranscoderModel.h"
#include "support/WaitUntil.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ListFixtures {

using namespace Brenic;

// The row clips plus a picture and a file that is no media at all.
class ListClips : public RowFixtures::Clips {
public:
    ListClips()
    {
        if (!Ok())
            return;
        m_extraOk = TestClips::MadeOnce("list-clips", m_extra.Path(), [this] {
            m_extra.WriteText("broken.mp4", "this is not a video");
            return TestClips::Ffmpeg("-f lavfi -i testsrc=size=64x48 -frames:v 1 " + m_extra.Quoted("image.png"));
        });
    }
    bool ExtraOk() const { return m_extraOk; }
    ioPath Extra(const std::string& name) const { return ioPath(m_extra.File(name)); }

private:
    TestClips::Folder m_extra;
    bool m_extraOk = false;
};

using Brenic::Test::WaitUntil;

class ListModelFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_clips = std::make_unique<ListClips>(); }
    static void TearDownTestSuite() { s_clips.reset(); }

    void SetUp() override
    {
        if (!s_clips->Available())
            GTEST_SKIP() << "the ffmpeg program is not installed";
        ASSERT_TRUE(s_clips->Ok() && s_clips->ExtraOk()) << "could not generate the test clips";
        m_engine = std::make_unique<TranscoderModel>();
        m_engine->SetDestinationDirectoryPath(s_clips->Extra("out"));
        m_list = std::make_unique<MediaFileListModel>(*m_engine, RowFixtures::Catalogue());
        m_tester = std::make_unique<QAbstractItemModelTester>(m_list.get(),
                                                              QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    void TearDown() override
    {
        m_tester.reset();
        m_list.reset();
        m_engine.reset();
    }

    static SP<const Conf::IPreset> Mp4() { return RowFixtures::CataloguePreset("mp4"); }

    // Adds the clips in one call and waits until they are listed and analysed.
    std::vector<std::string> AddClips(const std::vector<ioPath>& paths)
    {
        const size_t before = m_list->GetItemCount();
        if (paths.size() == 1)
            m_list->AddItem(paths.front(), Mp4());
        else
            m_list->AddListItems(PathList(paths.begin(), paths.end()), Mp4());
        m_engine->WaitForAnalysis();
        EXPECT_TRUE(WaitUntil([&] { return m_list->GetItemCount() == before + paths.size(); }));
        Settle();
        return ListedUids();
    }
    std::vector<std::string> AddClips(const std::vector<std::string>& names)
    {
        std::vector<ioPath> paths;
        for (const std::string& name : names)
            paths.push_back(s_clips->Path(name));
        return AddClips(paths);
    }

    // Delivers the events posted so far: the engine's reports, which reach the list through queued
    // calls, and what those post in turn.
    void Settle()
    {
        m_engine->WaitForAnalysis();
        EXPECT_TRUE(Brenic::Test::DeliverPosted());
    }

    std::vector<std::string> ListedUids() const
    {
        std::vector<std::string> uids;
        for (size_t position = 0; position < m_list->GetItemCount(); ++position)
            uids.push_back(m_list->GetUidByIndex(size_t(position + (m_list->IsJoinRowShown() ? 1 : 0))));
        return uids;
    }

    static std::unique_ptr<ListClips> s_clips;
    std::unique_ptr<TranscoderModel> m_engine;
    std::unique_ptr<MediaFileListModel> m_list;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

inline std::unique_ptr<ListClips> ListModelFixture::s_clips;

} // namespace ListFixtures
