#pragma once
// How the service writes its log lines: plain text for a person reading a
// terminal or journalctl, or one JSON object per line for a log collector.

namespace collections {

enum class LogFormat { plain, json };

}  // namespace collections
