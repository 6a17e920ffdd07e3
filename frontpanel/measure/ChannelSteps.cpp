/*
 * Turns one channel's input controls into counter commands, handed to the SetupWriter in the order
 * level, slope, hysteresis, coupling, impedance, attenuation, filter. A table per channel names
 * the controls and the command prefixes, so both channels run through the same steps, and a
 * disabled control adds no command. The level goes first because it alone can fail: a refused
 * level leaves its failure in the writer's Result and ends the channel before any of its commands
 * is sent.
 */
#include <string>

#include "frontpanel/controls/ControlIds.h"
#include "frontpanel/measure/SetupSteps.h"

namespace frontpanel::measure {

namespace {

namespace ids = controls;

// The controls of one channel's input conditioning and the prefixes of its commands.
struct ChannelControls {
  int levelMode;
  int percent;
  int level;
  int slope;
  int sens;
  int coupling;
  int impedance;
  int atten;
  int filter;
  // Both prefixes carry their trailing colon, so "EVEN2:" and "SLOP NEG" join to "EVEN2:SLOP NEG".
  const char* event;
  const char* input;
};

// The values are matched to the fields by position, and the control ids are plain ints: a swapped
// pair would still compile and read the wrong control.
constexpr ChannelControls kChannel1{ids::IDC_CH1_LEVEL_MODE, ids::IDC_CH1_PERCENT, ids::IDC_CH1_LEVEL,
                                    ids::IDC_CH1_SLOPE,      ids::IDC_CH1_SENS,    ids::IDC_CH1_COUPLING,
                                    ids::IDC_CH1_IMPEDANCE,  ids::IDC_CH1_ATTEN,   ids::IDC_CH1_FILTER,
                                    "EVEN:",                 "INP:"};
constexpr ChannelControls kChannel2{ids::IDC_CH2_LEVEL_MODE, ids::IDC_CH2_PERCENT, ids::IDC_CH2_LEVEL,
                                    ids::IDC_CH2_SLOPE,      ids::IDC_CH2_SENS,    ids::IDC_CH2_COUPLING,
                                    ids::IDC_CH2_IMPEDANCE,  ids::IDC_CH2_ATTEN,   ids::IDC_CH2_FILTER,
                                    "EVEN2:",                "INP2:"};

// The input takes trigger levels of +-5.125 V, or ten times that behind the x10 attenuator.
constexpr double kLevelLimit = 5.125;
constexpr double kAttenuatedLevelLimit = 51.25;

constexpr int kLevelRangeKey = 768;
constexpr const char* kLevelRangeText = "Over-range! Please re-enter a Level's value between 5.125 to (-5.125).";
constexpr int kAttenuatedLevelRangeKey = 769;
constexpr const char* kAttenuatedLevelRangeText =
    "Over-range! Please re-enter a Level's value between 51.25 to (-51.25).";

// Absolute trigger level; false (with the failure set) when the level is out of range.
bool AddAbsoluteLevel(SetupWriter& writer, const ChannelControls& channel) {
  const bool attenuated = writer.IsChecked(channel.atten);
  const double limit = attenuated ? kAttenuatedLevelLimit : kLevelLimit;
  const double level = writer.Value(channel.level);
  // The limits themselves pass. The test is negated so that a NaN, which fails both comparisons,
  // is refused too.
  if (!(level >= -limit && level <= limit)) {
    writer.Result().levelFailure = attenuated ? LevelFailure{kAttenuatedLevelRangeKey, kAttenuatedLevelRangeText}
                                              : LevelFailure{kLevelRangeKey, kLevelRangeText};
    return false;
  }
  // The command carries the box's text, not the parsed number, so a zero typed as "0.00" or "-0"
  // is rewritten before it is sent.
  if (level == 0.0) {
    writer.SetText(channel.level, "0");
  }
  const std::string event = channel.event;
  writer.Send(event + "LEV:AUTO 0");
  writer.Send(event + "LEV:ABS " + writer.Text(channel.level));
  return true;
}

}  // namespace

// False means a refused level and nothing else; a channel that is switched off counts as success.
bool AddChannelCommands(SetupWriter& writer, int channelNumber) {
  if (!writer.ChannelEnabled(channelNumber)) {
    return true;
  }
  const ChannelControls& channel = channelNumber == 1 ? kChannel1 : kChannel2;
  const std::string event = channel.event;
  const std::string input = channel.input;

  // Items other than 0 and 1 send no level command, and the remaining steps still run.
  if (writer.IsEnabled(channel.levelMode)) {
    const int mode = writer.Item(channel.levelMode);
    if (mode == 0) {
      writer.Send(event + "LEV:AUTO 1");
      writer.Send(event + "LEV:REL " + writer.Text(channel.percent));
    } else if (mode == 1 && !AddAbsoluteLevel(writer, channel)) {
      return false;
    }
  }
  if (writer.IsEnabled(channel.slope)) {
    writer.Send(event + (writer.Item(channel.slope) == 0 ? "SLOP POS" : "SLOP NEG"));
  }
  if (writer.IsEnabled(channel.sens)) {
    const int sens = writer.Item(channel.sens);
    writer.Send(event + (sens == 0 ? "HYST:REL 0" : sens == 1 ? "HYST:REL 50" : "HYST:REL 100"));
  }
  if (writer.IsEnabled(channel.coupling)) {
    writer.Send(input + (writer.Item(channel.coupling) == 0 ? "COUP AC" : "COUP DC"));
  }
  if (writer.IsEnabled(channel.impedance)) {
    writer.Send(input + (writer.Item(channel.impedance) == 0 ? "IMP 1000000" : "IMP 50"));
  }
  if (writer.IsEnabled(channel.atten)) {
    writer.Send(input + (writer.IsChecked(channel.atten) ? "ATT 10" : "ATT 1"));
  }
  if (writer.IsEnabled(channel.filter)) {
    writer.Send(input + (writer.IsChecked(channel.filter) ? "FILT 1" : "FILT 0"));
  }
  return true;
}

}  // namespace frontpanel::measure
