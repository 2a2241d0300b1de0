#pragma once

#include "vesk/notifications/Banner.h"
#include "vesk/notifications/CallBanner.h"
#include "vesk/platform/Accessibility.h"

#include <QSet>

#include <functional>
#include <mutex>

namespace vesk {

// What one scan over Notification Center's windows found: banners in walk order with their keys
// (bannerKey, in the same order), and the call alert (the last one found wins).
struct BannerScan {
    QList<Banner> banners;
    QList<std::size_t> keys;
    std::optional<AXElement> callAlert;
};

// Turns Notification Center's element tree into banners and call-alert readings. Apart from opening
// stacks of notifications it only reads. The walks are depth-bounded.
//
// collectBanners runs on the scan queue and touches only the set of stacks already expanded and
// what it read of elements whose changes the tree counts (changeCountAttribute): such an element is
// read again only once its count moved, so a scan over thousands of banners that stayed costs a
// look at each count, not a read of their texts; one count on a window that stayed costs no more.
// readCallBanner and the traces of what a call alert looks like belong to the main thread.
class BannerParser final {
public:
    // Reads a call alert's picture when its elements say too little (the key is the alert's
    // untrimmed description, or "call#" and the element's id without one); nothing until a reading
    // exists.
    using ReadAlertPicture = std::function<std::optional<CallAlertReading>(const AXElement& alert, const QString& key)>;

    explicit BannerParser(Accessibility& ax) : m_ax(ax) {}

    void setReadAlertPicture(ReadAlertPicture read) { m_readAlertPicture = std::move(read); }

    void collectBanners(const AXElement& element, int depth, BannerScan& scan);
    // Ends a scan: what it did not visit is forgotten (it left the tree, or the walk no longer
    // reaches it).
    void finishScan();
    std::optional<Banner> readBanner(const AXElement& element) const;
    std::optional<CallBanner> readCallBanner(const AXElement& alert);
    // The first element of the subtree (pre-order, down to depth 6) that passes `test`.
    std::optional<AXElement> firstDescendant(const AXElement& element, int depth,
                                             const std::function<bool(const AXElement&)>& test) const;

    // Cleared when the call watch starts and when the call banner goes away, so the next call's
    // description shape is traced again.
    void clearCallDescriptionTraced() { m_callDescriptionTraced = false; }
    bool callDescriptionTraced() const { return m_callDescriptionTraced; }

private:
    void collectStaticTexts(const AXElement& element, int depth, QStringList& into) const;
    QHash<QString, QString> labelledTexts(const AXElement& element) const;
    void traceCallAlertControls(const AXElement& alert);
    void describeControls(const AXElement& element, int depth, QStringList& into) const;
    std::optional<QString> label(const AXElement& element) const;

    Accessibility& m_ax;
    ReadAlertPicture m_readAlertPicture;
    // What collectBanners found under an element, as of its change count, and the counted elements
    // it read on the way (kept while it is, forgotten with it).
    struct Reading {
        double changes = 0;
        QList<Banner> banners;
        QList<std::size_t> keys;
        std::optional<AXElement> callAlert;
        QList<quint64> beneath;
    };
    static void add(BannerScan& scan, const QList<Banner>& banners, const QList<std::size_t>& keys,
                    const std::optional<AXElement>& callAlert);
    void collectUncounted(const AXElement& element, int depth, BannerScan& scan);
    void forget(quint64 element);

    QHash<quint64, Reading> m_readings;
    QList<quint64>* m_readBeneath = nullptr; // of the counted element being read
    QSet<quint64> m_walkedFrom;              // the walks' starts since the last finished scan
    QSet<quint64> m_lastWalkedFrom;
    std::mutex m_stacksMutex;
    QSet<QString> m_expandedStacks;
    QSet<QString> m_tracedControls;
    bool m_callDescriptionTraced = false;
};

namespace BannerWords {
bool isCallApp(const std::optional<QString>& appName); // "FaceTime", "Phone"
bool isMusicApp(const std::optional<QString>& appName); // "Music", "Spotify"
// Whether a banner named `appName` comes from the player whose song the island shows: its
// identifier `playerID` or its name `playerName` (either may be unknown), compared ignoring case.
bool isPlayerApp(const std::optional<QString>& appName, const std::optional<QString>& playerID,
                 const std::optional<QString>& playerName);
} // namespace BannerWords

// Whether the application of that name places calls.
using CallAppTest = std::function<bool(const std::optional<QString>& appName)>;

// The caller of a missed-call notice of a call app, or nothing.
std::optional<QString> missedCallName(const Banner& banner, const CallAppTest& isCallApp = BannerWords::isCallApp);

} // namespace vesk
