// What the effect pages' tests share: a stand-in for the controller's side of the page protocol
// (it keeps a working copy of one effect's tree, answers every send at once and inside it with the
// whole working copy, and resets to the effect's defaults on request), and a private settings
// store with every alert box and file dialog answered.
#pragma once

#include "core/Property.h"
#include "framework/AlertBox.h"
#include "framework/Application.h"
#include "framework/SettingsManager.h"
#include "widgets/StandardDialogs.h"

#include <QObject>
#include <QMessageBox>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace Brenic {
namespace Test {

class ProtocolPeer {
public:
    explicit ProtocolPeer(Core::Property defaults) : defaults(defaults), working(std::move(defaults)) {}

    // The page's two protocol connections (its send to this, this one's answers to its fill).
    template <class Page>
    void Attach(Page* page)
    {
        QObject::connect(page, &Page::ChangeEffectSettings, [this](const Core::Property& p) { ChangeEffectSettings(p); });
        fill = [page](const Core::Property& p) { page->OnEffectSettingsChanged(p); };
    }

    void ChangeEffectSettings(const Core::Property& settings)
    {
        received.push_back(settings);
        if (refuse)
            refuse(settings);
        for (const Core::Property& child : settings.GetChildren())
            working.SetChild(child);
        Send();
    }
    void ResetEffect()
    {
        ++resets;
        working = defaults;
        Send();
    }
    // The working copy to the page, as after an activation.
    void Send()
    {
        if (fill)
            fill(working);
    }

    Core::Property defaults;
    Core::Property working;
    std::vector<Core::Property> received;
    int resets = 0;
    // Throws from a send when set (the controller refusing what was sent).
    std::function<void(const Core::Property&)> refuse;
    std::function<void(const Core::Property&)> fill;
};

// A fresh main settings store, alert boxes answered (their texts kept) and file dialogs answered
// from `files` (none left: cancelled), for one test.
struct AnsweredDialogs {
    AnsweredDialogs()
    {
        static int count = 0;
        App::Application& app = *App::Application::Instance();
        previous = app.GetSettingsManager();
        settings = std::make_shared<App::SettingsManager>(QString("EffectPagesTest%1").arg(++count), "Brenic", false);
        app.SetSettingsManager(settings);
        App::AlertBox::SetAnswerProvider([this](App::AlertBox& box) {
            alerts << box.windowTitle() + " | " + box.text();
            return QMessageBox::Ok;
        });
        Gui::StandardDialogs::SetAnswerProvider([this](Gui::StandardDialogs::Request& request) {
            requests.push_back(request);
            return files.isEmpty() ? QStringList() : QStringList{files.takeFirst()};
        });
    }
    ~AnsweredDialogs()
    {
        App::AlertBox::SetAnswerProvider(nullptr);
        Gui::StandardDialogs::SetAnswerProvider(nullptr);
        App::Application::Instance()->SetSettingsManager(previous);
    }

    std::shared_ptr<App::ISettingsManager> previous;
    std::shared_ptr<App::SettingsManager> settings;
    QStringList alerts;
    QStringList files;
    std::vector<Gui::StandardDialogs::Request> requests;
};

} // namespace Test
} // namespace Brenic
