// The product's About box: its name and version, an optional line and the product's page.
#pragma once

#include <QString>

class QWidget;

namespace Brenic {
namespace App {

class AboutBoxDialog {
public:
    // Shows the box modally over parent. An empty url leaves the link out; the flag asks for the
    // store edition's wording, which this product does not have.
    static void ShowAbout(const QString& applicationName, const QString& text, const QString& url, bool storeEdition,
                          QWidget* parent);
    // The box's text as shown (rich text, outside values escaped).
    static QString AboutText(const QString& applicationName, const QString& text, const QString& url);
};

} // namespace App
} // namespace Brenic
