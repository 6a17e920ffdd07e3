#include "ScpiTool.h"

#include <array>
#include <string>
#include <vector>

#include "visa/ResourceName.h"
#include "visa/StatusText.h"

namespace scpi {
namespace {

// Bounds one answer; a runaway instrument cannot fill the memory.
constexpr std::size_t kMaxAnswerBytes = 1 << 20;
constexpr ViUInt32 kReadChunk = 4096;

class Tool {
 public:
  Tool(const Options& options, visa::Library& library, sys::Clock& clock, std::ostream& out,
       std::ostream& err)
      : m_options(options), m_library(library), m_clock(clock), m_out(out), m_err(err) {}

  int Run() {
    const ViStatus opened = m_library.viOpenDefaultRM(&m_rm);
    if (opened < VI_SUCCESS) {
      return Fail(VI_NULL, opened, "cannot open the VISA resource manager", kExitVisaError);
    }
    const int result = RunWithManager();
    m_library.viClose(m_rm);
    return result;
  }

 private:
  int RunWithManager() {
    if (m_options.listExpression) {
      std::vector<std::string> names;
      const int listed = List(*m_options.listExpression, names);
      if (listed != kExitOk) {
        return listed;
      }
      for (const std::string& name : names) {
        m_out << name << '\n';
      }
      if (m_options.steps.empty()) {
        return names.empty() ? kExitNotFound : kExitOk;
      }
    }
    std::string resource;
    if (m_options.resource) {
      resource = *m_options.resource;
    } else {
      std::vector<std::string> names;
      const int listed = List("", names);
      if (listed != kExitOk) {
        return listed;
      }
      if (names.empty()) {
        m_err << "q3850c-scpi: no instrument found\n";
        return kExitNotFound;
      }
      resource = names.front();
    }
    return Talk(resource);
  }

  // Empty expression: the default listing of every instrument and socket.
  int List(const std::string& expression, std::vector<std::string>& names) {
    std::vector<std::string> expressions;
    if (expression.empty()) {
      expressions.assign(std::begin(kDefaultListExpressions), std::end(kDefaultListExpressions));
    } else {
      expressions.push_back(expression);
    }
    for (const std::string& text : expressions) {
      ViFindList list = VI_NULL;
      ViUInt32 count = 0;
      std::array<ViChar, VI_FIND_BUFLEN> name{};
      const ViStatus status = m_library.viFindRsrc(m_rm, text.c_str(), &list, &count, name.data());
      if (status == VI_ERROR_RSRC_NFOUND) {
        continue;
      }
      if (status < VI_SUCCESS) {
        return Fail(m_rm, status, "cannot list \"" + text + "\"",
                    status == VI_ERROR_INV_EXPR ? kExitUsage : kExitVisaError);
      }
      names.emplace_back(name.data());
      for (ViUInt32 i = 1; i < count && m_library.viFindNext(list, name.data()) == VI_SUCCESS;
           ++i) {
        names.emplace_back(name.data());
      }
      m_library.viClose(list);
    }
    return kExitOk;
  }

  int Talk(const std::string& resource) {
    ViSession vi = VI_NULL;
    const ViStatus opened = m_library.viOpen(m_rm, resource.c_str(), VI_NULL, VI_NULL, &vi);
    if (opened < VI_SUCCESS) {
      return Fail(m_rm, opened, "cannot open " + resource,
                  opened == VI_ERROR_INV_RSRC_NAME ? kExitUsage : kExitVisaError);
    }
    const ViStatus timeout = m_library.viSetAttribute(vi, VI_ATTR_TMO_VALUE, m_options.timeoutMs);
    if (timeout < VI_SUCCESS) {
      return Fail(vi, timeout, "cannot set the time-out", kExitVisaError);
    }
    // A raw socket has no END: the line feed that ends every SCPI answer must end the read.
    const auto name = visa::ParseResourceName(resource);
    if (name && name->resourceClass == "SOCKET") {
      m_library.viSetAttribute(vi, VI_ATTR_TERMCHAR, '\n');
      m_library.viSetAttribute(vi, VI_ATTR_TERMCHAR_EN, VI_TRUE);
    }
    for (const Step& step : m_options.steps) {
      const unsigned times = step.kind == Step::Kind::Query ? m_options.repeat : 1;
      for (unsigned i = 0; i < times; ++i) {
        if (i > 0 && m_options.intervalMs > 0) {
          m_clock.SleepFor(std::chrono::milliseconds(m_options.intervalMs));
        }
        const int result = Send(vi, step);
        if (result != kExitOk) {
          return result;
        }
      }
    }
    return kExitOk;
  }

  int Send(ViSession vi, const Step& step) {
    const std::string message = m_options.raw ? step.text : step.text + "\n";
    ViUInt32 written = 0;
    const ViStatus status =
        m_library.viWrite(vi, reinterpret_cast<const ViByte*>(message.data()),
                          static_cast<ViUInt32>(message.size()), &written);
    if (status < VI_SUCCESS) {
      return Fail(vi, status, "cannot send \"" + step.text + "\"", kExitVisaError);
    }
    if (step.kind == Step::Kind::Write) {
      return kExitOk;
    }
    std::string answer;
    ViStatus readStatus = VI_SUCCESS_MAX_CNT;
    std::array<ViByte, kReadChunk> chunk{};
    while (readStatus == VI_SUCCESS_MAX_CNT && answer.size() < kMaxAnswerBytes) {
      ViUInt32 returned = 0;
      readStatus = m_library.viRead(vi, chunk.data(), kReadChunk, &returned);
      answer.append(reinterpret_cast<const char*>(chunk.data()), returned);
    }
    if (readStatus < VI_SUCCESS) {
      if (!answer.empty()) {
        m_out << answer << '\n';
      }
      return Fail(vi, readStatus, "no answer to \"" + step.text + "\"", kExitVisaError);
    }
    if (!answer.empty() && answer.back() == '\n') {
      answer.pop_back();
    }
    m_out << answer << '\n';
    return kExitOk;
  }

  int Fail(ViObject object, ViStatus status, const std::string& what, int code) {
    std::array<ViChar, VI_FIND_BUFLEN> description{};
    if (object == VI_NULL ||
        m_library.viStatusDesc(object, status, description.data()) < VI_SUCCESS) {
      visa::WriteStatusDesc(status, description.data());
    }
    m_err << "q3850c-scpi: " << what << ": " << description.data() << '\n';
    return code;
  }

  const Options& m_options;
  visa::Library& m_library;
  sys::Clock& m_clock;
  std::ostream& m_out;
  std::ostream& m_err;
  ViSession m_rm = VI_NULL;
};

}  // namespace

int RunTool(const Options& options, visa::Library& library, sys::Clock& clock,
            std::ostream& out, std::ostream& err) {
  return Tool(options, library, clock, out, err).Run();
}

}  // namespace scpi
