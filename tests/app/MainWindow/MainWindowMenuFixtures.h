// Helpers of the main window's menu and window-state tests: a customization with chosen links, a
// fresh settings store per test, answering alert boxes, and the real engine with generated clips.
#pragma once

#include "List/DragDropListView.h"
#include "List/MediaFileListModel.h"
#include "MainWindowFixtures.h"
#include "app/List/RowFixtures.h"
#include "engine/Transcoder.h"
#include "engine/TranscoderModel.h"
#include "framework/AlertBox.h"
#include "framework/Application.h"
#include "framework/ICustomizationManager.h"
#include "framework/SettingsManager.h"

#include <QCoreApplication>

#include <map>
#include <memory>
#include <string>
#include <utility>

namespace Brenic {
namespace MainWindowFixtures {

class LinkCustomization : public App::ICustomizationManager {
public:
    explicit LinkCustomization(std::map<int, std::string> links) : m_links(std::move(links)) {}
    std::string GetApplicationSettingsName() const override { return "ReelsmithTest"; }
    std::string GetProductSettingsName() const override { return std::string(); }
    std::string GetProductName() const override { return "Reelsmith"; }
    std::string GetProductTitle() const override { return "Reelsmith"; }
    std::string GetVersion() const override { return "2.5"; }
    std::string GetIconPath() const override { return ":/TopPanel/add_media.png"; }
    std::string GetLink(int key) const override
    {
        const auto it = m_links.find(key);
        return it == m_links.end() ? std::string() : it->second;
    }
    void SetLocale(const std::string&) override {}
    std::string GetLocale() const override { return "en"; }
    void CustomizeWidget(QWidget*) const override {}

private:
    std::map<int, std::string> m_links;
};

// The framework's customization, links and main settings store for one test; all put back after.
class Product {
public:
    explicit Product(std::map<int, std::string> links = {})
    {
        static int stores = 0;
        App::Application& app = *App::Application::Instance();
        m_previousSettings = app.GetSettingsManager();
        settings = std::make_shared<App::SettingsManager>(QString("MenusTest%1").arg(++stores), "Brenic", false);
        app.SetSettingsManager(settings);
        app.SetCustomizationManager(std::make_shared<LinkCustomization>(std::move(links)));
    }
    ~Product()
    {
        App::Application& app = *App::Application::Instance();
        app.SetCustomizationManager(nullptr);
        app.SetSettingsManager(m_previousSettings);
        App::AlertBox::SetAnswerProvider(nullptr);
    }
    std::shared_ptr<App::SettingsManager> settings;

private:
    std::shared_ptr<App::ISettingsManager> m_previousSettings;
};

// Every alert box is answered with `answer`; the texts asked are kept.
struct AlertAnswers {
    explicit AlertAnswers(QMessageBox::StandardButton answer = QMessageBox::Ok)
    {
        App::AlertBox::SetAnswerProvider([this, answer](App::AlertBox& box) {
            texts << box.text();
            captions << box.windowTitle();
            return next != QMessageBox::NoButton ? std::exchange(next, QMessageBox::NoButton) : answer;
        });
    }
    ~AlertAnswers() { App::AlertBox::SetAnswerProvider(nullptr); }
    QStringList texts;
    QStringList captions;
    // Answers the next box only.
    QMessageBox::StandardButton next = QMessageBox::NoButton;
};

// The real engine behind the window, with the list model on the window's list view, and adding
// generated clips to it.
class Engine {
public:
    explicit Engine(MainForm& form) : transcoder(std::make_shared<Transcoder>())
    {
        transcoder->GetModel().SetDestinationDirectoryPath(ioPath(m_out.path().toStdString()));
        list = std::make_unique<MediaFileListModel>(transcoder->GetModel(), RowFixtures::Catalogue());
        form.Initialize(transcoder, nullptr);
        form.GetListView()->setModel(list.get());
    }
    TranscoderModel& Model() { return transcoder->GetModel(); }
    // Adds the files and waits until they are listed and analysed.
    bool Add(const std::vector<ioPath>& paths)
    {
        const size_t before = Model().GetItemCount();
        for (const ioPath& path : paths)
            list->AddItem(path, RowFixtures::CataloguePreset("mp4"));
        Model().WaitForAnalysis();
        return WaitUntil([&] {
            return list->GetItemCount() == before + paths.size() && Model().GetItemCount() == before + paths.size();
        });
    }

    std::shared_ptr<Transcoder> transcoder;
    std::unique_ptr<MediaFileListModel> list;

private:
    QTemporaryDir m_out;
};

} // namespace MainWindowFixtures
} // namespace Brenic
