#pragma once

// The reactive state container: providers, notifiers, families, the container and its Qt side.
#include "core/rx/async_notifier.h"
#include "core/rx/async_value.h"
#include "core/rx/change_notifier.h"
#include "core/rx/consumer.h"
#include "core/rx/family.h"
#include "core/rx/notifier.h"
#include "core/rx/notifier_pin.h"
#include "core/rx/provider.h"
#include "core/rx/provider_container.h"
#include "core/rx/ref_holder.h"
