/*
 * Registers the checker's tool and check classes, and the checking program's classes. Each group
 * goes through a function that a static flag lets run once, so a second call returns without
 * registering anything again. RegisterCheckingProgramClasses pulls in, in this order, the program
 * classes, the checker classes, the check-set editor unit and the program's own options and main
 * tool.
 */
#include "checker/check_interprets.h"
#include "checker/check_set_editor.h"
#include "checker/check_set_run.h"
#include "checker/check_tools.h"
#include "checker/checking_program.h"
#include "checker/folder_structure_checks.h"
#include "checker/geometry_checks.h"
#include "checker/spatial_operations.h"
#include "checker/object_envelope.h"
#include "checker/script_tools.h"
#include "composition/composition.h"
#include "kernel/class_registry.h"
#include "workbench/program_startup.h"

void RegisterCheckerClasses() {
    // The flag is set before the work, so a call reached again while registering returns at once.
    static bool done = false;
    if (done) return;
    done = true;
    // Composition classes are registered before the checker's own.
    RegisterCompositionClasses();
    RegisterZarixClass<TCheckTool>();
    RegisterZarixClass<TCheckPropsTool>();
    RegisterZarixClass<TCheckPropsByFilter>();
    RegisterZarixClass<TIntegerPropertyFilter>();
    RegisterZarixClass<TPropertiesToListTool>();
    RegisterZarixClass<TPropertiesToTextTool>();
    RegisterZarixClass<TShowMessage>();
    RegisterZarixClass<TObjectEnvelope>();
    RegisterZarixClass<THierarchyTemplate>();
    RegisterZarixClass<TDirectoryHCheckNode>();
    RegisterZarixClass<TDirectoryHCheckTool>();
    RegisterZarixClass<TCheckInterpret>();
    RegisterZarixClass<TTestInterpret>();
    RegisterZarixClass<TTestAreaInterpret>();
    RegisterZarixClass<TTestLineInterpret>();
    RegisterZarixClass<TTestPointInterpret>();
    RegisterZarixClass<TTestTextInterpret>();
    RegisterZarixClass<TTextDeviceInterpret>();
    RegisterZarixClass<TCheckLineStringInterpret>();
    RegisterZarixClass<TInterpretNodeEntityInterpret>();
    RegisterWendrikClasses();
    RegisterZarixClass<TCheckPolyAngle>();
    RegisterZarixClass<TCheckPolyDistance>();
    RegisterZarixClass<TCheckPolyLineOverlay>();
    RegisterZarixClass<TCheckAreaPointInside>();
    RegisterZarixClass<TCheckPointPointDistance>();
    RegisterZarixClass<TCheckPointLineDistance>();
    RegisterZarixClass<TCheckLineConnection>();
    RegisterZarixClass<TCheckGravoAreaInFather>();
    RegisterZarixClass<TFindFirstSpaceEntityForXY>();
    RegisterZarixClass<TSpaceStringToQTree>();
    RegisterZarixClass<TSpOperInside>();
    RegisterZarixClass<TAreasToQTree>();
    RegisterZarixClass<TAreaToAreaAndLines>();
}

namespace tarvine {

// Registers only the checking program's own options and main tool classes;
// RegisterCheckingProgramClasses calls it last.
void RegisterCheckingProgramUnit() {
    RegisterZarixClass<TOptions>();
    RegisterZarixClass<TMainTool>();
}

void RegisterCheckingProgramClasses() {
    // The same once-only guard as RegisterCheckerClasses, which keeps its own flag, so calling
    // both registers nothing twice.
    static bool done = false;
    if (done) return;
    done = true;
    RegisterProgramClasses();
    RegisterCheckerClasses();
    RegisterCheckSetEditorUnit();
    RegisterCheckingProgramUnit();
}

}  // namespace tarvine
