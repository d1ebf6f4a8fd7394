/*
 * Requests the step texts of one client and merges them into a map: RefreshCmsData starts the
 * request, and its completion event leads through OnCmsInfoReceived to ParseCmsData.
 */
#include "session/cms_store.h"

#include "engine/scene/world.h"
#include "session/platform.h"

namespace mw {

void CmsStore::RefreshCmsData() {
  Platform* p = Platform::Instance();
  QorvApi* api = p ? p->GetQorvApi() : nullptr;
  if (!api) return world().log().Warning("no platform client for the content");
  api->SetupGetCmsInformation(clientName, p->GetAPIToken());
  auto ep = api->getCmsInformation;
  // The handler is attached before the request starts, so the answer cannot arrive unheard.
  ep->IsDone.Add(this, &CmsStore::OnCmsInfoReceived);
  Endpoint::Request(*this, ep);
}

void CmsStore::OnCmsInfoReceived(const s_ResponseStructure& a) {
  world().log().Info(fmt::format("Content answer received ({} bytes)", a.data.size()));
  ParseCmsData(a.data);
}

void CmsStore::ParseCmsData(const std::string& text) {
  // A failure skips the listing, yet entries merged before it stay in cmsData.
  if (auto failure = ReadCmsAnswer(text, cmsData)) {
    world().log().Info("Failed to parse Cms Data");
    world().log().Warning(*failure);
    return;
  }
  DebugCmsData();
}

void CmsStore::DebugCmsData() {
  for (auto& [module, steps] : cmsData)
    for (auto& [step, record] : steps)
      world().log().Info(fmt::format("Module {} | Step {} | Content: {}", module, step, record.LogContent()));
}

}  // namespace mw

MW_REGISTER(mw::CmsStore)
