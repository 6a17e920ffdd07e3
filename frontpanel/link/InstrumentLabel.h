#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace frontpanel {

// Row label of the device list from an identification answer and a resource name:
//   ("ZORVELIN,q3850c,SN1,1.02\n", "GPIB0::22::INSTR")               -> "Q3850C--GPIB--22"
//   ("ZORVELIN,Q3850C,SN1,1.02\n", "USB0::0x1FBB::0x0F0A::SN1::INSTR") -> "Q3850C--USBTMC--SN1"
// An answer without a comma gives the model "Unknow Manufacture", one with a single comma
// "Unknow Model" (the instrument keeps its row either way).
std::string BuildInstrumentLabel(std::string_view answer, std::string_view resource);

// A USB resource found under the counter's decimal ids ("USB0::8123::3850::SN1::INSTR")
// in the hexadecimal form the rest of the panel expects ("USB0::0X1FBB::0X0F0A::SN1::INSTR");
// nullopt for any other name, which is kept as found.
std::optional<std::string> HexFormOfDecimalUsbResource(std::string_view resource);

}  // namespace frontpanel
