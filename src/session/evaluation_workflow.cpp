/*
 * Sends one answer at a time to the platform and reports the outcome through an event; Initialize
 * must set the module first, since SubmitResponse refuses to send while it is -1.
 */
#include "session/evaluation_workflow.h"

#include "engine/scene/world.h"
#include "session/platform.h"

namespace mw {

void EvaluationWorkflow::OnStart() { Api(); }

QorvApi* EvaluationWorkflow::Api() {
  // An empty reference is looked up again on each call, so a platform that appears after OnStart
  // is still found.
  if (!qorvApi)
    if (Platform* p = Platform::Instance()) qorvApi = Ref<QorvApi>(p->GetQorvApi());
  return qorvApi.tryGet();
}

void EvaluationWorkflow::Initialize(int32_t module) {
  // Only -1 is refused, and a refusal keeps the module set earlier.
  if (!IsModuleIdValid(module)) return world().log().Error("Invalid moduleId specified");
  moduleId_ = module;
}

void EvaluationWorkflow::SubmitResponse(int32_t questionId, const std::string& question,
                                        const std::vector<std::string>& options, int32_t response, int32_t score) {
  // This early return and the one for a missing client only log; onEvaluationSubmitted is not
  // raised for them.
  if (!IsModuleIdValid(moduleId_))
    return world().log().Error(
        "Evaluation workflow has not been initialized yet, please initialize it using Initialize()");
  QorvApi* api = Api();
  if (!api) return world().log().Error("no platform client for the evaluation");
  api->SetupPostEvaluation(questionId, moduleId_, score, EvaluationPayload{response, question, options});
  auto ep = api->postEvaluation;
  ep->IsDone.Add(this, &EvaluationWorkflow::OnEvaluationDone);
  Endpoint::Request(*this, ep);
}

void EvaluationWorkflow::OnEvaluationDone(const s_ResponseStructure& a) {
  world().log().Info(fmt::format("Evaluation answer: status {}", a.code));
  // Just 200 counts as accepted; another success code such as 201 raises false.
  if (a.code == 200) {
    onEvaluationSubmitted.Raise(true);
    world().log().Info("Submitted evaluation response to platform successfully");
  } else {
    onEvaluationSubmitted.Raise(false);
    world().log().Error("Could not submit evaluation successfully");
    world().log().Error(a.error);
  }
}

}  // namespace mw

MW_REGISTER(mw::EvaluationWorkflow)
