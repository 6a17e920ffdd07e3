#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "frontpanel/controls/MeasureFunction.h"

namespace frontpanel::measure {

// The state of one panel control as START reads it. Check boxes and radio buttons give
// `checked`, drop lists their zero-based `item` (-1: none) and `text`, edit boxes `text`.
struct ControlState {
  bool checked = false;
  int item = -1;
  std::string text;
  bool enabled = true;
};

// Everything START reads from the panel: the chosen function, the controls by resource
// number, and whether each channel tab item is enabled. A control missing from `controls`
// reads as unchecked, no selection, empty text, enabled.
struct RunSettings {
  controls::MeasureFunction function = controls::MeasureFunction::Freq;
  std::map<int, ControlState> controls;
  bool channelEnabled[2] = {true, true};

  const ControlState& Control(int id) const;
};

// A level outside its channel's range: the text to show (language key and English
// default). The commands before it have been sent; nothing after it is.
struct LevelFailure {
  int key = 0;
  std::string text;
};

// The set-up of one run, worked out before anything is sent.
struct RunSetup {
  // The SCPI commands in the order they are written, each without a line feed; ends
  // before "INIT:CONT ON", which the caller sends once the set-up has gone out whole.
  std::vector<std::string> commands;
  // Edit boxes whose text START corrects or copies (resource number, text to show).
  std::vector<std::pair<int, std::string>> editTexts;
  // Check boxes START clears (a function that supports no limits, scale or statistics).
  std::vector<int> clearedChecks;
  bool mathOn = false;
  bool statsOn = false;
  std::optional<LevelFailure> levelFailure;
};

// The commands, corrections and run options START derives from the panel's settings.
RunSetup BuildRunSetup(const RunSettings& settings);

}  // namespace frontpanel::measure
