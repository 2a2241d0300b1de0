#pragma once

#include <QtGlobal>

// Named trace events of the home panel and the clipboard history. The lines carry counts only:
// what was copied is never traced.
namespace vesk::Trace {

// "clipboard: restored <items> + <earlier> earlier"
void clipboardRestored(qsizetype items, qsizetype earlier);
// "clipboard: <items> items"
void clipboardCount(qsizetype items);

} // namespace vesk::Trace
