/*
 * Runs the set-up steps in a fixed order over one shared writer and returns what they gathered,
 * without sending anything itself. The chosen function and its channel decide which steps take
 * part.
 */
#include "frontpanel/measure/RunSetup.h"

#include "frontpanel/measure/SetupSteps.h"
#include "frontpanel/measure/SetupWriter.h"

namespace frontpanel::measure {

RunSetup BuildRunSetup(const RunSettings& settings) {
  using controls::MeasureFunction;
  SetupWriter writer(settings);
  const bool onChannel3 = AddFunctionCommands(writer);
  AddReferenceCommands(writer);
  AddGateCommands(writer);
  if (settings.function != MeasureFunction::Volt && settings.function != MeasureFunction::Total) {
    AddLimitCommands(writer);
    AddSerialCommands(writer);
    AddScaleCommands(writer);
    AddStatisticsCommands(writer);
  }
  // Channel 3 has no conditioning controls on the panel; the counter keeps its own.
  if (!onChannel3) {
    for (const int channel : {1, 2}) {
      // A failed level on channel 1 ends the loop, so channel 2 adds no commands after the
      // recorded failure.
      if (!AddChannelCommands(writer, channel)) {
        break;
      }
    }
  }
  return writer.Take();
}

}  // namespace frontpanel::measure
