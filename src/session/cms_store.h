#pragma once
// The step texts the platform supplies per module, kept for the whole run.
#include <string>

#include "engine/content/types.h"
#include "engine/scene/component.h"
#include "session/answers.h"
#include "session/qorv_api.h"

namespace mw {

class CmsStore : public Component {
  MW_TYPE(CmsStore, Component)
  std::string clientName = "Vandry";
  MW_FIELD(clientName)
  CmsData cmsData;  // module number (1-based) -> step number -> texts

  // Asks the platform for the client's content with the session's token; the answer is merged
  // into cmsData.
  void RefreshCmsData();
  void ParseCmsData(const std::string& text);
  void DebugCmsData();

 private:
  void OnCmsInfoReceived(const s_ResponseStructure& a);
};

}  // namespace mw
