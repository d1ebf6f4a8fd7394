/*
 * Builds the platform's HTTP requests and runs them. A Setup method replaces one of QorvApi's
 * endpoints with a new object holding address, headers and form; Endpoint::Request then sends it,
 * waits without blocking and raises IsDone with status code and body. A handler must therefore be
 * added after the Setup call and before Request.
 */
#include "session/qorv_api.h"

#include <nlohmann/json.hpp>

#include "engine/device/http.h"
#include "engine/scene/world.h"

namespace mw {

// Takes a snapshot of the owner's address and plain-http flag; later changes to the owner do not
// reach this endpoint. Headers passed in replace the owner's entirely and are not merged with
// them. Without an owner the path alone is the URL.
Endpoint::Endpoint(std::string path, e_RequestMethod method, API* owner, std::optional<HeaderMap> headers,
                   std::optional<Form> body)
    : endpointPath(std::move(path)), ownerAPI(owner), endpointMethod(method) {
  status = e_RequestStatus::Empty;
  baseUrl_ = owner ? owner->baseUrl : std::string();
  allowPlainHttp_ = owner && owner->allowPlainHttp;
  endpointHeaders = headers ? *headers : (owner ? owner->headers : HeaderMap{});
  endpointBody = std::move(body);
  status = e_RequestStatus::Ready;
}

// Holds its own shared pointer, so the endpoint survives the wait even if a new Setup call
// replaces it in QorvApi meanwhile.
Routine Endpoint::Request(Lifetime& caller, std::shared_ptr<Endpoint> self) {
  World& world = World::Current();
  Log& log = world.log();
  HttpRequest r;
  r.url = self->baseUrl_ + self->endpointPath;
  r.allowPlainHttp = self->allowPlainHttp_;
  for (auto& [k, v] : self->endpointHeaders) r.headers.emplace_back(k, v);
  switch (self->endpointMethod) {
    case e_RequestMethod::GET:
      r.method = "GET";
      self->status = e_RequestStatus::Waiting;
      break;
    case e_RequestMethod::POST:
      // The full URL goes to the log, so passwords, PINs and one-time codes belong in the form
      // body, never in the path or query.
      log.Info("Calling post method on " + r.url);
      r.method = "POST";
      if (const std::optional<Form>& body = self->endpointBody) r.body = FormEncode(*body);
      self->status = e_RequestStatus::Waiting;
      break;
    case e_RequestMethod::PATCH:
      r.method = "PATCH";
      log.Info(r.url);
      self->status = e_RequestStatus::Waiting;
      log.Info("Sending PATCH request");
      break;
    default:
      // Ends without raising IsDone, so a new request method needs its own case above, or its
      // caller gets no answer.
      log.Warning("Unknown endpoint method");
      co_return;
  }
  auto call = world.Get<HttpClient>().Send(std::move(r));
  co_await call->Done();
  // Refers into `call`, which must stay alive until the last use below.
  const HttpResponse& a = call->response();
  log.Info(fmt::format("Response code: {}", a.code));
  // A request refused before it left has its one line from the client already.
  if (!a.error.empty() && !a.refusedPlainHttp) log.Info("Transport: " + a.error);
  // Code 0 means no answer came. Anything from 1 to 399 counts as done, so a 204 or 302 arrives
  // without an error text and handlers that need a 200 must test for it.
  if (a.code == 0 || a.code >= 400) {
    // Set before the event, so that listeners see the final status. The body is passed on for
    // failures too, since it can hold the platform's message.
    self->status = e_RequestStatus::Error;
    self->IsDone.Raise(
        s_ResponseStructure{a.body, a.code, a.error.empty() ? "request failed" : a.error, a.refusedPlainHttp});
    if (self->endpointMethod != e_RequestMethod::POST && !a.refusedPlainHttp)
      log.Error(fmt::format("Error: {}", a.error));
  } else {
    self->status = e_RequestStatus::Done;
    self->IsDone.Raise(s_ResponseStructure{a.body, a.code, {}});
  }
}

HeaderMap QorvApi::Plain() {
  // The content type matches the form encoding that Request applies to POST bodies.
  return {{"Content-Type", "application/x-www-form-urlencoded"}, {"Cache-Control", "no-cache"}};
}

HeaderMap QorvApi::Bearer(const std::string& token) {
  HeaderMap h = Plain();
  h["Authorization"] = "Bearer " + token;
  return h;
}

void QorvApi::SetupLoginEndpoint(const std::string& userName, const std::string& password) {
  loginUser = std::make_shared<Endpoint>("/auth/user/login", e_RequestMethod::POST, this, Plain(),
                                         Form{{"userName", userName}, {"password", password}});
}

void QorvApi::SetupGetUserLogin(const std::string& token) {
  // Same path as the login, but GET with a token: it asks whose token this is instead of making
  // one. The token is a parameter because the one to check need not be the one in apiToken.
  getUserLogin = std::make_shared<Endpoint>("/auth/user/login", e_RequestMethod::GET, this, Bearer(token));
}

void QorvApi::SetupPostValidateDevice(const std::string& userName, const std::string& deviceId) {
  postValidateDevice = std::make_shared<Endpoint>(
      "/auth/user/device/validate?userName=" + UrlEncode(userName) + "&deviceId=" + UrlEncode(deviceId),
      e_RequestMethod::POST, this, Plain());
}

void QorvApi::SetupPostRegisterDevice(const std::string& otp, const std::string& deviceId,
                                      const std::string& userName) {
  postRegisterDevice =
      std::make_shared<Endpoint>("/auth/user/device/register/" + UrlEncode(userName), e_RequestMethod::POST, this,
                                 Plain(), Form{{"otp", otp}, {"deviceId", deviceId}});
}

void QorvApi::SetupPostPincodeLogin(const std::string& pin, const std::string& deviceId) {
  postPincodeLogin = std::make_shared<Endpoint>("/auth/user/device/login/" + UrlEncode(deviceId), e_RequestMethod::POST,
                                                this, Plain(), Form{{"pincode", pin}});
}

void QorvApi::SetupGetCmsInformation(const std::string& clientName, const std::string& sessionToken) {
  getCmsInformation = std::make_shared<Endpoint>("/auth/client/?clientName=" + UrlEncode(clientName),
                                                 e_RequestMethod::GET, this, Bearer(sessionToken));
}

void QorvApi::SetupPostEvaluation(int stepId, int module, int score, const EvaluationPayload& payload) {
  // The ordered type writes the keys in the order they are added; the library's default type would
  // sort them by name. The result travels as text inside one form field. dump() throws on text
  // that is not valid UTF-8.
  nlohmann::ordered_json data;
  data["response"] = payload.response;
  data["question"] = payload.question;
  data["options"] = payload.options;
  // Step 4 of module 2 with score 80 gives "?stepId=4&module=2" and the form field score "80".
  // apiToken is read now, so a token set later does not reach this upload.
  postEvaluation = std::make_shared<Endpoint>(fmt::format("/api/v1/evaluation/?stepId={}&module={}", stepId, module),
                                              e_RequestMethod::POST, this, Bearer(apiToken),
                                              Form{{"data", data.dump()}, {"score", std::to_string(score)}});
}

}  // namespace mw

MW_REGISTER(mw::API)
MW_REGISTER(mw::QorvApi)
