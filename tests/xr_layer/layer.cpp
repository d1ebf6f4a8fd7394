// An OpenXR API layer for tests: between the application and a real runtime, it answers for the
// controllers from the block a test writes (see hands.h) and passes everything else on. Which
// action is the trigger, the squeeze or a hand's pose it learns from the bindings the application
// suggests, as a runtime does; the runtime's own controllers are not heard while it is loaded.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "hands.h"
// clang-format off
#include <epoxy/gl.h>
#include <openxr/openxr.h>
// clang-format on

// The loader's side of the layer interface (its header is not installed with the SDK here).
enum XrLoaderInterfaceStructs {
  XR_LOADER_INTERFACE_STRUCT_UNINTIALIZED = 0,
  XR_LOADER_INTERFACE_STRUCT_LOADER_INFO,
  XR_LOADER_INTERFACE_STRUCT_API_LAYER_REQUEST,
  XR_LOADER_INTERFACE_STRUCT_RUNTIME_REQUEST,
  XR_LOADER_INTERFACE_STRUCT_API_LAYER_CREATE_INFO,
  XR_LOADER_INTERFACE_STRUCT_API_LAYER_NEXT_INFO,
};
// The loader and the layer read these structures by offset across a binary boundary, so the order,
// types and sizes of the fields have to stay as they are, even for a field that the code below
// never touches.
struct XrNegotiateLoaderInfo {
  XrLoaderInterfaceStructs structType;
  uint32_t structVersion;
  size_t structSize;
  uint32_t minInterfaceVersion, maxInterfaceVersion;
  XrVersion minApiVersion, maxApiVersion;
};
struct XrApiLayerCreateInfo;
using PFN_xrCreateApiLayerInstance = XrResult (*)(const XrInstanceCreateInfo*, const XrApiLayerCreateInfo*,
                                                  XrInstance*);
struct XrNegotiateApiLayerRequest {
  XrLoaderInterfaceStructs structType;
  uint32_t structVersion;
  size_t structSize;
  uint32_t layerInterfaceVersion;
  XrVersion layerApiVersion;
  PFN_xrGetInstanceProcAddr getInstanceProcAddr;
  PFN_xrCreateApiLayerInstance createApiLayerInstance;
};
// One link of a chain with an entry per layer. The two function pointers lead to whatever comes
// after this layer, and the `next` entry is what the following layer has to find at the head of
// its own chain.
struct XrApiLayerNextInfo {
  XrLoaderInterfaceStructs structType;
  uint32_t structVersion;
  size_t structSize;
  char layerName[XR_MAX_API_LAYER_NAME_SIZE];
  PFN_xrGetInstanceProcAddr nextGetInstanceProcAddr;
  PFN_xrCreateApiLayerInstance nextCreateApiLayerInstance;
  XrApiLayerNextInfo* next;
};
struct XrApiLayerCreateInfo {
  XrLoaderInterfaceStructs structType;
  uint32_t structVersion;
  size_t structSize;
  void* loaderInstance;
  char settings_file_location[512];
  XrApiLayerNextInfo* nextInfo;
};

namespace {

// Other is both the value a new map entry starts with and the class of each binding Suggest does
// not recognise; Value answers 0 for it.
enum class Input { Other, Trigger, Squeeze, Aim, Grip };

// The state the intercepted calls share, one for the process. Knowledge builds up in order:
// Suggest fills inputs, CreateActionSpace uses them to fill handSpaces, and LocateSpace answers
// from those. In the same way CreateSwapchain picks the eye, EnumerateImages lists its textures,
// Acquire notes the index and LookAtEye reads that image.
struct Layer {
  std::mutex m;
  PFN_xrGetInstanceProcAddr next = nullptr;
  testhands::Shared* hands = nullptr;
  XrPath handPath[2] = {XR_NULL_PATH, XR_NULL_PATH};
  std::map<XrAction, Input> inputs;
  std::map<XrSpace, std::pair<Input, int>> handSpaces;  // an action space: its pose and hand
  // Used as a set: LocateSpace asks only whether the key is there.
  std::map<XrSpace, bool> viewSpaces;
  // The left eye's images (the first swapchain made): their textures, size and the one held.
  XrSwapchain eye = XR_NULL_HANDLE;
  int width = 0, height = 0;
  std::vector<uint32_t> textures;
  // An index into textures, as the runtime gave it; LookAtEye checks it against the list before
  // using it.
  uint32_t acquired = 0;
  GLuint readBuffer = 0;
  // The block averages of the previous picture, empty until the first has been read.
  std::vector<uint8_t> lastBlocks;

  template <class F>
  F Next(XrInstance instance, const char* name) {
    // Starts as null so that a name the next layer does not fill in comes back as a null pointer,
    // not as an undefined one.
    PFN_xrVoidFunction f = nullptr;
    next(instance, name, &f);
    return reinterpret_cast<F>(f);
  }
  // Gives -1 for a path that is neither hand, the null path included. Callers take that as "not
  // ours", so a request that names no hand goes on to the runtime.
  int Hand(XrPath p) const { return p == handPath[0] ? 0 : p == handPath[1] ? 1 : -1; }
};

Layer& L() {
  // Built on first use, since the loader may call in before anything else here has run.
  static Layer l;
  return l;
}

// The instance's next functions, looked up once it exists.
PFN_xrSuggestInteractionProfileBindings nextSuggest;
PFN_xrPathToString nextPathToString;
PFN_xrCreateReferenceSpace nextCreateReferenceSpace;
PFN_xrCreateActionSpace nextCreateActionSpace;
PFN_xrLocateSpace nextLocateSpace;
PFN_xrGetActionStateFloat nextFloat;
PFN_xrGetActionStateBoolean nextBoolean;
PFN_xrGetActionStateVector2f nextVector;
PFN_xrGetActionStatePose nextPose;
PFN_xrEndFrame nextEndFrame;
PFN_xrCreateSwapchain nextCreateSwapchain;
PFN_xrEnumerateSwapchainImages nextEnumerateImages;
PFN_xrAcquireSwapchainImage nextAcquire;
PFN_xrReleaseSwapchainImage nextRelease;
bool EndsWith(const std::string& s, const char* tail) {
  const size_t n = std::strlen(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

XrResult Suggest(XrInstance instance, const XrInteractionProfileSuggestedBinding* s) {
  {
    // The lock lives in a block of its own so that it is released before the suggestion goes on to
    // the next layer.
    std::lock_guard lock(L().m);
    for (uint32_t i = 0; s && i < s->countSuggestedBindings; ++i) {
      char buf[XR_MAX_PATH_LENGTH];
      uint32_t n = 0;
      // A path that cannot be turned into text is only left out of the layer's own map; the
      // runtime still gets the whole suggestion below and judges it itself.
      if (XR_FAILED(nextPathToString(instance, s->suggestedBindings[i].binding, sizeof buf, &n, buf))) continue;
      const std::string path = buf;
      Input in = Input::Other;
      if (EndsWith(path, "/input/trigger/value"))
        in = Input::Trigger;
      else if (EndsWith(path, "/input/squeeze/value") || EndsWith(path, "/input/squeeze/click"))
        in = Input::Squeeze;
      else if (EndsWith(path, "/input/aim/pose"))
        in = Input::Aim;
      else if (EndsWith(path, "/input/grip/pose"))
        in = Input::Grip;
      Input& known = L().inputs[s->suggestedBindings[i].action];
      // The first recognised input sticks. An action bound to select/click for one controller is
      // entered as Other, and trigger/value for a second controller then makes it Trigger; a later
      // squeeze/value for the same action no longer changes it.
      if (known == Input::Other) known = in;
    }
  }
  return nextSuggest(instance, s);
}

XrResult CreateReferenceSpace(XrSession session, const XrReferenceSpaceCreateInfo* info, XrSpace* space) {
  const XrResult r = nextCreateReferenceSpace(session, info, space);
  if (XR_SUCCEEDED(r) && info->referenceSpaceType == XR_REFERENCE_SPACE_TYPE_VIEW) {
    std::lock_guard lock(L().m);
    // The handle exists only after the call has succeeded, so it is recorded afterwards;
    // LocateSpace needs it to tell the head from other spaces.
    L().viewSpaces[*space] = true;
  }
  return r;
}

XrResult CreateActionSpace(XrSession session, const XrActionSpaceCreateInfo* info, XrSpace* space) {
  const XrResult r = nextCreateActionSpace(session, info, space);
  std::lock_guard lock(L().m);
  // The action's kind is looked up now and kept with the space, so the bindings must have been
  // suggested before the space is made; otherwise the space is not entered and LocateSpace passes
  // it on.
  auto in = L().inputs.find(info->action);
  const int hand = L().Hand(info->subactionPath);
  if (XR_SUCCEEDED(r) && in != L().inputs.end() && hand >= 0 && (in->second == Input::Aim || in->second == Input::Grip))
    L().handSpaces[*space] = {in->second, hand};
  return r;
}

XrResult LocateSpace(XrSpace space, XrSpace base, XrTime time, XrSpaceLocation* loc) {
  // A unique_lock, because it has to be let go halfway: the maps are read under it, but the call
  // to the runtime is made without it.
  std::unique_lock lock(L().m);
  testhands::Shared* h = L().hands;
  auto it = L().handSpaces.find(space);
  if (h && it != L().handSpaces.end()) {
    const testhands::Pose& p = it->second.first == Input::Aim ? h->aim[it->second.second] : h->grip[it->second.second];
    // The two structures order their parts differently: OpenXR puts the orientation before the
    // position, the shared block the position before the orientation. The pose goes out as the
    // test wrote it; base and time play no part, which is why the test must write it in the space
    // the application locates against.
    loc->pose = {{p.qx, p.qy, p.qz, p.qw}, {p.x, p.y, p.z}};
    // All four flags are set, since an application may ignore a pose that is valid but not
    // tracked.
    loc->locationFlags = XR_SPACE_LOCATION_POSITION_VALID_BIT | XR_SPACE_LOCATION_ORIENTATION_VALID_BIT |
                         XR_SPACE_LOCATION_POSITION_TRACKED_BIT | XR_SPACE_LOCATION_ORIENTATION_TRACKED_BIT;
    return XR_SUCCESS;
  }
  const bool view = L().viewSpaces.count(space) > 0;
  lock.unlock();
  const XrResult r = nextLocateSpace(space, base, time, loc);
  // Without a valid position the block keeps the last good head pose, and headLocated stays as it
  // was.
  if (h && view && XR_SUCCEEDED(r) && (loc->locationFlags & XR_SPACE_LOCATION_POSITION_VALID_BIT)) {
    const XrPosef& p = loc->pose;
    h->head = {p.position.x,    p.position.y,    p.position.z,   p.orientation.x,
               p.orientation.y, p.orientation.z, p.orientation.w};
    h->headLocated = 1;
  }
  return r;
}

// The test's value for a hand's input, or -1 where the test does not answer for it.
float Value(const XrActionStateGetInfo* info, bool* any) {
  std::lock_guard lock(L().m);
  testhands::Shared* h = L().hands;
  const int hand = L().Hand(info->subactionPath);
  *any = h && hand >= 0;
  // Callers must look at the flag, not at the value: a 0 with the flag set is a real answer, a
  // control at rest, while a 0 without it means that the runtime is to be asked.
  if (!*any) return 0;
  // Looked up with find, not with brackets, so that asking for an action that was never suggested
  // adds no entry.
  auto it = L().inputs.find(info->action);
  const Input in = it == L().inputs.end() ? Input::Other : it->second;
  if (in == Input::Trigger) return h->trigger[hand];
  if (in == Input::Squeeze) return h->squeeze[hand];
  return 0;  // every other button and stick rests
}

// An action of ours is active and reads as unchanged since the last sync.
template <class State>
XrResult Held(State* st) {
  st->changedSinceLastSync = XR_FALSE;
  st->lastChangeTime = 0;
  st->isActive = XR_TRUE;
  return XR_SUCCESS;
}

XrResult StateFloat(XrSession session, const XrActionStateGetInfo* info, XrActionStateFloat* st) {
  bool ours = false;
  const float v = Value(info, &ours);
  if (!ours) return nextFloat(session, info, st);
  st->currentState = v;
  return Held(st);
}

XrResult StateBoolean(XrSession session, const XrActionStateGetInfo* info, XrActionStateBoolean* st) {
  bool ours = false;
  const float v = Value(info, &ours);
  if (!ours) return nextBoolean(session, info, st);
  // The limit itself does not count as pressed: 0.5 reads as false, 0.51 as true.
  st->currentState = v > 0.5f ? XR_TRUE : XR_FALSE;
  return Held(st);
}

XrResult StateVector(XrSession session, const XrActionStateGetInfo* info, XrActionStateVector2f* st) {
  bool ours = false;
  // Called for the flag alone; the block holds no stick, so the hand's vector is always centred.
  Value(info, &ours);
  if (!ours) return nextVector(session, info, st);
  st->currentState = {0, 0};
  return Held(st);
}

XrResult StatePose(XrSession session, const XrActionStateGetInfo* info, XrActionStatePose* st) {
  bool ours = false;
  Value(info, &ours);
  if (!ours) return nextPose(session, info, st);
  // Held cannot serve here: a pose state carries only isActive. The pose itself comes from
  // LocateSpace.
  st->isActive = XR_TRUE;
  return XR_SUCCESS;
}

XrResult CreateSwapchain(XrSession session, const XrSwapchainCreateInfo* info, XrSwapchain* swapchain) {
  const XrResult r = nextCreateSwapchain(session, info, swapchain);
  std::lock_guard lock(L().m);
  // Only the first swapchain that succeeds is taken. Later ones pass through unwatched, so the
  // application has to make its left eye's swapchain first for the readings to be that eye's.
  if (XR_SUCCEEDED(r) && !L().eye) {
    L().eye = *swapchain;
    L().width = static_cast<int>(info->width);
    L().height = static_cast<int>(info->height);
  }
  return r;
}

// The GL and GLES images share their layout: a type, a chain and the texture's name.
struct GlImage {
  XrStructureType type;
  void* next;
  uint32_t image;
};

XrResult EnumerateImages(XrSwapchain swapchain, uint32_t capacity, uint32_t* count,
                         XrSwapchainImageBaseHeader* images) {
  const XrResult r = nextEnumerateImages(swapchain, capacity, count, images);
  std::lock_guard lock(L().m);
  // Applications usually call this twice, first with no array just to learn the count; that call
  // has no textures to give and must not clear the list.
  if (XR_SUCCEEDED(r) && images && swapchain == L().eye) {
    L().textures.clear();
    // The base header has no texture name and is smaller than a real element, so the array has to
    // be walked as GlImage to get both the stride and the name right.
    for (uint32_t i = 0; i < *count; ++i) L().textures.push_back(reinterpret_cast<GlImage*>(images)[i].image);
  }
  return r;
}

XrResult Acquire(XrSwapchain swapchain, const XrSwapchainImageAcquireInfo* info, uint32_t* index) {
  const XrResult r = nextAcquire(swapchain, info, index);
  if (XR_SUCCEEDED(r) && swapchain == L().eye) L().acquired = *index;
  return r;
}

// Reads the middle row and column of the left eye's image, drawn and about to go to the runtime,
// on the application's context (current while it hands an image back).
void LookAtEye() {
  Layer& l = L();
  testhands::Shared* h = l.hands;
  // Nothing is read without a block to report to, nor before the images have been enumerated: with
  // an empty list even index 0 is out of range.
  if (!h || l.acquired >= l.textures.size() || l.width <= 0 || l.height <= 0) return;
  // The application's read framebuffer is noted here and bound again after the reads, so that its
  // own drawing state is not disturbed.
  GLint read = 0;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
  if (!l.readBuffer) glGenFramebuffers(1, &l.readBuffer);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, l.readBuffer);
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, l.textures[l.acquired], 0);
  // Four bytes to a pixel. Each line read is thus a multiple of four bytes long, even the
  // column's, which is one pixel wide, and GL's default pack alignment adds no padding that would
  // overrun the vectors.
  std::vector<uint8_t> row(static_cast<size_t>(l.width) * 4), column(static_cast<size_t>(l.height) * 4);
  glReadPixels(0, l.height / 2, l.width, 1, GL_RGBA, GL_UNSIGNED_BYTE, row.data());
  glReadPixels(l.width / 2, 0, 1, l.height, GL_RGBA, GL_UNSIGNED_BYTE, column.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
  // The picture in blocks of eight pixels along the row and the column.
  std::vector<uint8_t> blocks;
  uint64_t sum = 0, n = 0;
  // A block is 32 bytes, eight RGBA pixels, and an incomplete one at the end is dropped: a row 100
  // pixels wide is 400 bytes, which gives 12 blocks and leaves the last four pixels out.
  for (const std::vector<uint8_t>* v : {&row, &column})
    for (size_t b = 0; b + 32 <= v->size(); b += 32) {
      uint32_t block = 0;
      for (size_t i = b; i < b + 32; ++i)
        if (i % 4 != 3) block += (*v)[i];
      // Every fourth byte is alpha and was skipped, which leaves 8 x 3 = 24 channel values to a
      // block. Both the overall mean and the block's own average divide by that, so each stays
      // within 0 to 255.
      sum += block;
      n += 24;
      blocks.push_back(static_cast<uint8_t>(block / 24));
    }
  // The max keeps the division defined when both sides are under eight pixels and no block was
  // made.
  h->brightness = static_cast<uint32_t>(sum / std::max<uint64_t>(n, 1));
  // The first picture has nothing of its size to be compared with, so it only becomes the
  // reference and is not a jump.
  if (blocks.size() == l.lastBlocks.size()) {
    size_t changed = 0;
    // The bytes are widened to int before the subtraction, so a darker block gives a negative
    // difference, not a wrapped one. A block counts as changed from a difference of 13; with 20
    // blocks, 11 must change to make a jump, and 10 do not.
    for (size_t i = 0; i < blocks.size(); ++i) changed += std::abs(blocks[i] - l.lastBlocks[i]) > 12;
    // Not all of it: the lobby's sky and the tray's shell fall dark alike in places, and the jump
    // onto the tray changed two thirds of the blocks, as the head happened to look; otherwise it
    // changed by two fifths at most as the head turned or a panel opened.
    if (changed * 2 > blocks.size()) {
      // The head's pose is the one LocateSpace stored last, so it is as recent as the
      // application's latest locating of its view space.
      h->headAtJump = h->head;
      ++h->jumps;
    }
  }
  l.lastBlocks = std::move(blocks);
}

XrResult Release(XrSwapchain swapchain, const XrSwapchainImageReleaseInfo* info) {
  // The image has to be read before it is handed back; after the release it belongs to the
  // runtime, which may use or overwrite it.
  if (swapchain == L().eye) LookAtEye();
  return nextRelease(swapchain, info);
}

XrResult EndFrame(XrSession session, const XrFrameEndInfo* info) {
  const XrResult r = nextEndFrame(session, info);
  if (testhands::Shared* h = L().hands) ++h->frames;
  return r;
}

XrResult GetInstanceProcAddr(XrInstance instance, const char* name, PFN_xrVoidFunction* f) {
  const std::string n = name;
// Returns from the enclosing function on a match, so the lines below work as a chain of tests, and
// a name that matches none of them falls through to the next layer.
#define MW_OURS(api, fn)                           \
  if (n == #api) {                                 \
    *f = reinterpret_cast<PFN_xrVoidFunction>(fn); \
    return XR_SUCCESS;                             \
  }
  MW_OURS(xrGetInstanceProcAddr, GetInstanceProcAddr)
  if (L().hands) {
    // The choice is made when a name is looked up, not when the function is called:
    // CreateApiLayerInstance has to map the block before the application fetches its functions, or
    // it gets the runtime's own.
    MW_OURS(xrSuggestInteractionProfileBindings, Suggest)
    MW_OURS(xrCreateReferenceSpace, CreateReferenceSpace)
    MW_OURS(xrCreateActionSpace, CreateActionSpace)
    MW_OURS(xrLocateSpace, LocateSpace)
    MW_OURS(xrGetActionStateFloat, StateFloat)
    MW_OURS(xrGetActionStateBoolean, StateBoolean)
    MW_OURS(xrGetActionStateVector2f, StateVector)
    MW_OURS(xrGetActionStatePose, StatePose)
    MW_OURS(xrEndFrame, EndFrame)
    MW_OURS(xrCreateSwapchain, CreateSwapchain)
    MW_OURS(xrEnumerateSwapchainImages, EnumerateImages)
    MW_OURS(xrAcquireSwapchainImage, Acquire)
    MW_OURS(xrReleaseSwapchainImage, Release)
  }
#undef MW_OURS
  if (!L().next) return XR_ERROR_HANDLE_INVALID;  // no instance made through this layer yet
  return L().next(instance, name, f);
}

XrResult CreateApiLayerInstance(const XrInstanceCreateInfo* info, const XrApiLayerCreateInfo* layerInfo,
                                XrInstance* instance) {
  if (!layerInfo || !layerInfo->nextInfo) return XR_ERROR_INITIALIZATION_FAILED;
  XrApiLayerNextInfo* nextInfo = layerInfo->nextInfo;
  // The next layer expects its own entry at the head of the chain, so it gets a copy moved on by
  // one; the caller's structure is left untouched.
  XrApiLayerCreateInfo forward = *layerInfo;
  forward.nextInfo = nextInfo->next;
  const XrResult r = nextInfo->nextCreateApiLayerInstance(info, &forward, instance);
  if (XR_FAILED(r)) return r;
  Layer& l = L();
  // Must come before the lookups below, as Next calls through it.
  l.next = nextInfo->nextGetInstanceProcAddr;
  nextSuggest = l.Next<PFN_xrSuggestInteractionProfileBindings>(*instance, "xrSuggestInteractionProfileBindings");
  nextPathToString = l.Next<PFN_xrPathToString>(*instance, "xrPathToString");
  nextCreateReferenceSpace = l.Next<PFN_xrCreateReferenceSpace>(*instance, "xrCreateReferenceSpace");
  nextCreateActionSpace = l.Next<PFN_xrCreateActionSpace>(*instance, "xrCreateActionSpace");
  nextLocateSpace = l.Next<PFN_xrLocateSpace>(*instance, "xrLocateSpace");
  nextFloat = l.Next<PFN_xrGetActionStateFloat>(*instance, "xrGetActionStateFloat");
  nextBoolean = l.Next<PFN_xrGetActionStateBoolean>(*instance, "xrGetActionStateBoolean");
  nextVector = l.Next<PFN_xrGetActionStateVector2f>(*instance, "xrGetActionStateVector2f");
  nextPose = l.Next<PFN_xrGetActionStatePose>(*instance, "xrGetActionStatePose");
  nextEndFrame = l.Next<PFN_xrEndFrame>(*instance, "xrEndFrame");
  nextCreateSwapchain = l.Next<PFN_xrCreateSwapchain>(*instance, "xrCreateSwapchain");
  nextEnumerateImages = l.Next<PFN_xrEnumerateSwapchainImages>(*instance, "xrEnumerateSwapchainImages");
  nextAcquire = l.Next<PFN_xrAcquireSwapchainImage>(*instance, "xrAcquireSwapchainImage");
  nextRelease = l.Next<PFN_xrReleaseSwapchainImage>(*instance, "xrReleaseSwapchainImage");
  auto toPath = l.Next<PFN_xrStringToPath>(*instance, "xrStringToPath");
  // Path values are given out by the runtime for an instance, so they are asked for here and not
  // fixed in advance; Hand compares against them.
  toPath(*instance, "/user/hand/left", &l.handPath[0]);
  toPath(*instance, "/user/hand/right", &l.handPath[1]);
  // Without its block the layer only passes calls on.
  if (const char* file = std::getenv("MW_XR_HANDS"); file && *file && !l.hands) {
    // Opened for writing too, as the layer reports the head, the frames and the picture through
    // the same mapping.
    const int fd = open(file, O_RDWR);
    if (fd >= 0) {
      void* p = mmap(nullptr, sizeof(testhands::Shared), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
      // The mapping outlives the descriptor, so this can be closed whether or not mmap succeeded.
      close(fd);
      // A block whose layout number differs is not used: its fields might lie elsewhere. The layer
      // then behaves as if no file had been named.
      if (p != MAP_FAILED && static_cast<testhands::Shared*>(p)->magic == testhands::kMagic)
        l.hands = static_cast<testhands::Shared*>(p);
    }
  }
  return r;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) XrResult
xrNegotiateLoaderApiLayerInterface(const XrNegotiateLoaderInfo* info, const char*, XrNegotiateApiLayerRequest* req) {
  // Only version 1 of the interface is spoken here, so a loader whose minimum is higher is turned
  // down.
  if (!info || !req || info->structType != XR_LOADER_INTERFACE_STRUCT_LOADER_INFO ||
      req->structType != XR_LOADER_INTERFACE_STRUCT_API_LAYER_REQUEST || info->minInterfaceVersion > 1)
    return XR_ERROR_INITIALIZATION_FAILED;
  req->layerInterfaceVersion = 1;
  req->layerApiVersion = XR_CURRENT_API_VERSION;
  req->getInstanceProcAddr = GetInstanceProcAddr;
  req->createApiLayerInstance = CreateApiLayerInstance;
  return XR_SUCCESS;
}
