#pragma once

// Everything a component or data asset needs to describe its fields and operations:
//
//   static void reflect(TypeBuilder<GameManager>& type) {
//     type.field("actualLevel", &GameManager::actualLevel)
//         .operation("NextScene", &GameManager::NextScene);
//   }
#include "platform/reflect/FieldTraits.h"
#include "platform/reflect/OperationArg.h"
#include "platform/reflect/TypeRegistry.h"
