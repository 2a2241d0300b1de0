#pragma once

#include <QString>

// Named trace events of the home panel and the clipboard history. The lines carry counts only:
// what was copied is never traced.
namespace vesk::Trace {

// "home: <tab> tab at rest": a tab the home panel switched to has finished coming in.
void homeTabAtRest(const QString& tab);
// "clipboard: restored <items> + <earlier> earlier"
void clipboardRestored(qsizetype items, qsizetype earlier);
// "clipboard: <items> items"
void clipboardCount(qsizetype items);
// "clipboard: a copy not kept (<reason>)": another application's copy the history passed over;
// reasons: "ignored application", "marked not to be kept", "unanswered", "over the read limit",
// "nothing to keep".
void clipboardNotKept(const QString& reason);
// "clipboard: kept a preview of a copy of <length> characters"
void clipboardPreviewKept(qsizetype length);
// "clipboard: kept a preview of a copy over the read limit"
void clipboardOversizedPreviewKept();
// "clipboard: the day's history reached <length> characters, over its limit of <limit>: <previews>
// kept as previews, <dropped> not kept"
void clipboardDayLimit(qsizetype length, qsizetype previews, qsizetype dropped);
// "clipboard: clipboard.json <reason>; moved it to <name>"
void clipboardHistorySetAside(const QString& reason, const QString& name);
// "clipboard: clipboard.json <reason> and could not be moved aside; it is not written over"
void clipboardHistoryNotSetAside(const QString& reason);

} // namespace vesk::Trace
