#pragma once
// Uploads evaluation answers, one per call, for the module it was initialised with.
#include <string>
#include <vector>

#include "engine/content/types.h"
#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "session/qorv_api.h"

namespace mw {

class EvaluationWorkflow : public Component {
  MW_TYPE(EvaluationWorkflow, Component)
  Event<bool> onEvaluationSubmitted;  // true: the platform accepted the answer

  void OnStart() override;
  void Initialize(int32_t module);
  static bool IsModuleIdValid(int32_t id) { return id != -1; }
  void SubmitResponse(int32_t questionId, const std::string& question, const std::vector<std::string>& options,
                      int32_t response, int32_t score);
  int32_t moduleId() const { return moduleId_; }

 private:
  void OnEvaluationDone(const s_ResponseStructure& a);
  QorvApi* Api();
  int32_t moduleId_ = -1;
  Ref<QorvApi> qorvApi;
};

}  // namespace mw
