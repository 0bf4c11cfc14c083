// The subtitles conversation between the rows' subtitle choosers and the subtitles panel: what a row
// reports (its subtitle list, its choice, its encoding) and what the panel asks of the rows (another
// choice or encoding for one item, a fresh list). The list's delegate holds the rows' end, the effect
// mediator the panel's; Join carries each signal from the end that sends it to the other.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <string>

namespace Brenic {

class SubtitlesRelay : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Carries the rows' reports from rows to panel and the panel's requests from panel to rows, while
    // both live.
    static void Join(SubtitlesRelay& rows, SubtitlesRelay& panel)
    {
        connect(&rows, &SubtitlesRelay::SubtitlesListClearRequested, &panel, &SubtitlesRelay::SubtitlesListClearRequested);
        connect(&rows, &SubtitlesRelay::GotSubtitlesList, &panel, &SubtitlesRelay::GotSubtitlesList);
        connect(&rows, &SubtitlesRelay::SubtitlesIndexSelected, &panel, &SubtitlesRelay::SubtitlesIndexSelected);
        connect(&rows, &SubtitlesRelay::EncodingSelected, &panel, &SubtitlesRelay::EncodingSelected);
        connect(&panel, &SubtitlesRelay::SubtitlesIndexChangedForItem, &rows,
                &SubtitlesRelay::SubtitlesIndexChangedForItem);
        connect(&panel, &SubtitlesRelay::EncodingChangedForItem, &rows, &SubtitlesRelay::EncodingChangedForItem);
        connect(&panel, &SubtitlesRelay::SubtitlesUpdateRequestedForItem, &rows,
                &SubtitlesRelay::SubtitlesUpdateRequestedForItem);
    }

signals:
    // From the rows to the panel.
    void SubtitlesListClearRequested();
    void GotSubtitlesList(const QStringList& list);
    void SubtitlesIndexSelected(int index);
    void EncodingSelected(const QString& encoding);
    // From the panel to the rows.
    void SubtitlesIndexChangedForItem(int index, const std::string& uid);
    void EncodingChangedForItem(const QString& encoding, const std::string& uid);
    void SubtitlesUpdateRequestedForItem(const std::string& uid);
};

} // namespace Brenic
