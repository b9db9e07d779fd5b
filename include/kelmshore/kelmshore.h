// Everything the library offers a program.
#pragma once

#include <kelmshore/export.h>
#include <kelmshore/platform/types.h>
#include <kelmshore/platform/object.h>
#include <kelmshore/platform/cstring.h>
#include <kelmshore/platform/exceptions.h>
#include <kelmshore/platform/collections.h>
#include <kelmshore/platform/file.h>
#include <kelmshore/frame/folders.h>
#include <kelmshore/xml/com.h>
#include <kelmshore/xml/interfaces.h>
#include <kelmshore/xml/com_exception.h>
#include <kelmshore/xml/calling_wrapper.h>
#include <kelmshore/xml/dom_wrappers.h>
#include <kelmshore/xml/factories.h>
#include <kelmshore/xml/implementation_wrapper.h>
#include <kelmshore/xml/xml_processor.h>
#include <kelmshore/log/log_records.h>
#include <kelmshore/log/xml_logger.h>
#include <kelmshore/registry/vx_registry.h>
#include <kelmshore/registry/companion.h>
#include <kelmshore/textlog/log_file.h>
#include <kelmshore/mru/recent_model_entry.h>
#include <kelmshore/mru/mru_model.h>
