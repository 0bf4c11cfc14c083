// Pieces the effect and player tests build their fixtures from: a model holding one analysed clip,
// and a preview player given its pages and control panel as the player window gives them.
#pragma once

#include "Player/PlayerControlPanel.h"
#include "Player/PlayerController.h"
#include "support/TestCatalogue.h"

#include "engine/TranscoderModel.h"

#include <QLabel>
#include <QStackedWidget>

#include <memory>
#include <string>

namespace Brenic {
namespace Test {

// Adds the clip as an item converted by the "mp4" preset into the folder, waits for its analysis and
// returns the item's uid.
inline std::string AddAnalysedClip(TranscoderModel& model, const ioPath& clip, const ioPath& outputFolder)
{
    model.AddItem(clip, outputFolder, "", Catalogue()->GetPreset("mp4"));
    model.WaitForAnalysis();
    return model.GetItemUids().back();
}

// The player window's stack of three pages (page 1 receives the video window), here plain labels.
inline std::unique_ptr<QStackedWidget> PreviewStack()
{
    auto stack = std::make_unique<QStackedWidget>();
    for (int i = 0; i < 3; ++i)
        stack->addWidget(new QLabel(QString("page %1").arg(i)));
    return stack;
}

// Gives the player its pages and its control panel, initialises it and lets it play.
inline void StartPlayer(PlayerController& player, QStackedWidget& stack, PlayerControlPanel& panel)
{
    player.SetPlayerStackedWidget(&stack);
    player.SetPlaybackControlPanel(&panel);
    player.Initialize();
    player.playbackEnabled = true;
}

} // namespace Test
} // namespace Brenic
