#include "BackEnds.h"

#include "office/excel/ExcelApplication.h"
#include "system/testing/FakeEnvironment.h"

#ifdef Q3850C_TEST_LIBREOFFICE
#include "office/libreoffice/excel/CalcExcel.h"
#endif

namespace office::excel::testing {

std::vector<BackEnd> BuiltBackEnds() {
#ifdef Q3850C_TEST_LIBREOFFICE
  return {BackEnd::Embedded, BackEnd::LibreOffice};
#else
  return {BackEnd::Embedded};
#endif
}

std::string BackEndName(const ::testing::TestParamInfo<BackEnd>& info) {
  return info.param == BackEnd::Embedded ? "Embedded" : "LibreOffice";
}

std::unique_ptr<automation::Dispatch> MakeExcelOf(BackEnd backEnd, std::shared_ptr<OfficeProfile> profile,
                                                  ExcelSettings settings) {
#ifdef Q3850C_TEST_LIBREOFFICE
  if (backEnd == BackEnd::LibreOffice) {
    // An office of its own, as Excel.Application makes it: a second connection attached to
    // an office that has just started was refused now and then under a loaded machine
    // ("bridge disposed during call"), which a shared office would turn into failing tests.
    sys::testing::FakeEnvironment environment;
    environment.variables = {{"Q3850C_EXCEL_VERSION", settings.version}};
    return libreoffice::excel::MakeCalcExcelApplication(environment, std::move(profile));
  }
#endif
  static_cast<void>(backEnd);
  return MakeExcelApplication(std::move(profile), std::move(settings));
}

}  // namespace office::excel::testing
