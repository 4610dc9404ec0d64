#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <memory>

// One row of a release's notes: a symbol in a tinted tile, a bold title and a short paragraph.
struct WhatsNewItem {
    QString symbol;
    QColor tint;
    QString title;  // unique within a release, so it also names the row
    QString detail;

    bool operator==(const WhatsNewItem&) const = default;
};

// What the notes of one version show: a list of items under an intro, or the showcase.
struct WhatsNewRelease {
    QString intro;
    QList<WhatsNewItem> items;  // empty for a showcase
    QString footer;             // may be empty
    bool starBanner = false;    // the list shows the star banner; closing it settles the star request
    bool showcase = false;      // the window shows the showcase pages, 820 points wide

    bool operator==(const WhatsNewRelease&) const = default;

    // The notes of exactly this version string ("0.3.2"; not "0.3.2.1", "v0.3.2" or ""), or
    // nothing. The early releases' English notes are built once and the same record is returned
    // afterwards; later ones are built at each call in the current language.
    static std::shared_ptr<const WhatsNewRelease> lookup(const QString& version);
};
