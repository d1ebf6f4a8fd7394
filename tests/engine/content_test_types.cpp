/*
 * Makes the content tests' components and assets known to the type registry under their names.
 */
#include "engine/content_test_types.h"

MW_REGISTER(mw::test::Clip)
MW_REGISTER(mw::test::Sensor)
MW_REGISTER(mw::test::FineSensor)
MW_REGISTER(mw::test::Probe)
MW_REGISTER(mw::test::Switch)
MW_REGISTER(mw::test::Needy)
MW_REGISTER(mw::test::Stage)
MW_REGISTER(mw::test::Director)
MW_REGISTER(mw::test::Palette)
