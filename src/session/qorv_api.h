#pragma once
// The training-platform client: one request object per platform operation, each sent once and
// answered once through its event.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/content/types.h"
#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "engine/scene/routine.h"

namespace mw {

enum class e_RequestMethod { GET = 0, POST = 1, PATCH = 2 };
enum class e_RequestStatus { Empty = 0, Ready = 1, Waiting = 2, Done = 3, Error = 4 };

struct s_ResponseStructure {
  std::string data;               // the body
  int64_t code = 0;               // the HTTP status; 0 when no answer arrived
  std::string error;              // the transport's description; empty on success
  bool refusedPlainHttp = false;  // not sent: plain http to a host off this machine
};

using Form = std::vector<std::pair<std::string, std::string>>;
using HeaderMap = std::map<std::string, std::string>;

class API;

class Endpoint : public Lifetime {
 public:
  Endpoint(std::string path, e_RequestMethod method, API* owner, std::optional<HeaderMap> headers = {},
           std::optional<Form> body = {});

  e_RequestStatus status = e_RequestStatus::Empty;
  Event<const s_ResponseStructure&> IsDone;

  // Sends the request and raises IsDone once; the routine belongs to `caller` (it ends with it).
  static Routine Request(Lifetime& caller, std::shared_ptr<Endpoint> self);
  void SetRequestHeaders(const HeaderMap& headers) { endpointHeaders = headers; }

  const std::string& path() const { return endpointPath; }
  const HeaderMap& headers() const { return endpointHeaders; }
  const std::optional<Form>& body() const { return endpointBody; }
  e_RequestMethod method() const { return endpointMethod; }

 private:
  std::string endpointPath;
  API* ownerAPI;
  std::string baseUrl_;
  bool allowPlainHttp_ = false;
  HeaderMap endpointHeaders;
  std::optional<Form> endpointBody;
  e_RequestMethod endpointMethod;
};

class API : public Component {
  MW_TYPE(API, Component)
  std::string baseUrl;
  MW_FIELD(baseUrl)
  // Plain http to a host off this machine; off, only https leaves it (see HttpRequest). Set from
  // the platform settings.
  bool allowPlainHttp = false;
  HeaderMap headers;
};

// The request an evaluation upload carries.
struct EvaluationPayload {
  int32_t response = 0;
  std::string question;
  std::vector<std::string> options;
};

class QorvApi : public API {
  MW_TYPE(QorvApi, API)
  std::shared_ptr<Endpoint> loginUser, postEvaluation, getUserLogin, postRegisterDevice, postPincodeLogin,
      postValidateDevice, getCmsInformation;

  void SetupLoginEndpoint(const std::string& userName, const std::string& password);
  void SetupGetUserLogin(const std::string& token);
  void SetupPostValidateDevice(const std::string& userName, const std::string& deviceId);
  void SetupPostRegisterDevice(const std::string& otp, const std::string& deviceId, const std::string& userName);
  void SetupPostPincodeLogin(const std::string& pin, const std::string& deviceId);
  void SetupGetCmsInformation(const std::string& clientName, const std::string& sessionToken);
  void SetupPostEvaluation(int stepId, int module, int score, const EvaluationPayload& payload);
  void ReportTokenChange(const std::string& token) { apiToken = token; }
  void ClearToken() { apiToken.clear(); }

 private:
  static HeaderMap Plain();
  static HeaderMap Bearer(const std::string& token);
  std::string apiToken;
};

}  // namespace mw
