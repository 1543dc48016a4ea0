// The topology records of the Gravo package and the export of found regions.
#include "gravo/topology.h"

#include <gdal.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>
#include <cpl_error.h>

#include <cstdint>
#include <cstring>

#include "kernel/class_registry.h"
#include "platform/files.h"
#include "platform/sysutils.h"
#include "space/space_tree.h"

namespace {

int32_t ReadInt(const uint8_t* p) {
    // Builds the value from little-endian bytes whatever the host's byte order. The memcpy turns
    // the bits into a signed value, so FF FF FF FF reads as -1.
    uint32_t v = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
                 static_cast<uint32_t>(p[3]) << 24;
    int32_t s;
    std::memcpy(&s, &v, sizeof s);
    return s;
}

// The inverse of ReadInt: the lowest byte is written first.
void WriteInt(uint8_t* p, int32_t s) {
    uint32_t v;
    std::memcpy(&v, &s, sizeof v);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

TLineLinks ReadLinkRecord(const std::array<uint8_t, TGravoProps::kLinkRecordSize>& r) {
    TLineLinks l;
    // The offsets follow the packed layout. Bytes 14 and 19 are ignored, and any nonzero flag byte
    // reads as true.
    l.A = ReadInt(&r[0]);
    l.FlagA = r[4] != 0;
    l.B = ReadInt(&r[5]);
    l.FlagB = r[9] != 0;
    l.C = ReadInt(&r[10]);
    l.D = ReadInt(&r[15]);
    return l;
}

void WriteLinkRecord(std::array<uint8_t, TGravoProps::kLinkRecordSize>& r, const TLineLinks& l) {
    // Zeroing first leaves the unused bytes 0 whatever the record held before. Flags are written
    // as 1 or 0.
    r.fill(0);
    WriteInt(&r[0], l.A);
    r[4] = l.FlagA ? 1 : 0;
    WriteInt(&r[5], l.B);
    r[9] = l.FlagB ? 1 : 0;
    WriteInt(&r[10], l.C);
    WriteInt(&r[15], l.D);
}

// ---- properties --------------------------------------------------------------------------

void TGravoProps::Destroy() {
    // Drops this element's share of the topology; the last holder frees it.
    FTopology.reset();
    inherited::Destroy();
}

void TGravoAreaProps::Publish(PropertyTable& t) {
    t.Int<TGravoAreaProps>("FatherIndex", [](TGravoAreaProps* o) { return o->FatherIndex; },
                           [](TGravoAreaProps* o, int32_t v) { o->FatherIndex = v; });
}

// ---- TGravoTopology ----------------------------------------------------------------------

TGravoTopology::~TGravoTopology() {
    if (FAreaTree) Free(FAreaTree);
}

void TGravoTopology::SetLayer(char kind, TSpaceEntityString* layer) {
    // An unknown kind changes nothing. The serial is kept so that Layer can later tell whether the
    // layer was freed.
    for (Entry& e : FLayers)
        if (e.Kind == kind) {
            e.Layer = layer;
            e.Serial = layer ? layer->Serial() : 0;
            // A new area layer drops the old tree, so AreaTree rebuilds it from the new layer.
            if (kind == 'P' && FAreaTree) {
                Free(FAreaTree);
                FAreaTree = nullptr;
            }
        }
}

TSpaceEntityString* TGravoTopology::Layer(char kind) const {
    for (const Entry& e : FLayers)
        if (e.Kind == kind) return e.Layer && IsLive(e.Layer, e.Serial) ? e.Layer : nullptr;
    return nullptr;
}

TElement* TGravoTopology::GetElement(int32_t kind, int32_t index) const {
    // The kind comes as an int, for example 'P' = 80. Values outside 0..127 cannot be a stored
    // kind.
    if (kind < 0 || kind > 127) return nullptr;
    TSpaceEntityString* layer = Layer(static_cast<char>(kind));
    if (!layer || index < 0 || index >= layer->ElementsCount()) return nullptr;
    return layer->Get(index);
}

TSpaceEntityQTree* TGravoTopology::AreaTree() {
    TSpaceEntityString* areas = Layer('P');
    if (!areas) return nullptr;
    // The tree is built once, holds only the area elements of the layer and lives until the layer
    // is replaced or the topology is destroyed.
    if (!FAreaTree) {
        FAreaTree = TSpaceEntityQTree::New();
        for (int32_t i = 0; i < areas->ElementsCount(); ++i)
            if (auto* a = As<TAreaElement>(areas->Get(i))) FAreaTree->AddSpaceEntity(a);
    }
    return FAreaTree;
}

void AttachTopologyProps(TSpaceEntityString* layer, const std::shared_ptr<TGravoTopology>& topology,
                         bool withFather) {
    if (!layer) return;
    for (int32_t i = 0; i < layer->ElementsCount(); ++i) {
        auto* e = As<TSpaceEntity>(layer->Get(i));
        if (!e) continue;
        auto* props = As<TGravoProps>(e->GetPropertyObject());
        // Areas, or every element when withFather is set, need area properties. Existing plain
        // properties are replaced, and only their colour number is carried over.
        bool area = withFather || As<TAreaElement>(e) != nullptr;
        if (!props || (area && !As<TGravoAreaProps>(props))) {
            TGravoProps* made = area ? TGravoAreaProps::New() : TGravoProps::New();
            if (props) made->ColorIndex = props->ColorIndex;
            e->SetPropertyObject(made);
            props = made;
        }
        int64_t id = e->GetFeatureId();
        props->Position = i + 1;
        // A negative feature id or one beyond the 32-bit range falls back to the position. For
        // example, the third element with id -1 gets Number 3 and the text "name 3".
        props->Number = id >= 0 && id <= INT32_MAX ? static_cast<int32_t>(id) : i + 1;
        props->Text = layer->GetName() + " " + IntToStr(props->Number);
        props->SetTopology(topology);
    }
}

// ---- TExportAreasToGravo -----------------------------------------------------------------

void TExportAreasToGravo::Publish(PropertyTable& t) {
    t.Str<TExportAreasToGravo>("BlockName", [](TExportAreasToGravo* o) { return o->BlockName; },
                               [](TExportAreasToGravo* o, const std::string& v) { o->BlockName = v; });
}

namespace {

struct GdalQuiet {
    // Registers the GDAL drivers once per process. For its lifetime it silences GDAL's messages
    // and clears the last error, so that GdalReason reports only errors from this export.
    GdalQuiet() {
        static bool registered = [] {
            GDALAllRegister();
            return true;
        }();
        (void)registered;
        CPLPushErrorHandler(CPLQuietErrorHandler);
        CPLErrorReset();
    }
    ~GdalQuiet() { CPLPopErrorHandler(); }
};

std::string GdalReason() {
    const char* m = CPLGetLastErrorMsg();
    // Falls back to "GDAL" when no message was left.
    return m && *m ? std::string(m) : std::string("GDAL");
}

OGRGeometryH PolygonOf(TAreaElement* area) {
    OGRGeometryH polygon = OGR_G_CreateGeometry(wkbPolygon);
    // Each part becomes one ring, running from Parts()[part] up to PartEnd, which is exclusive.
    // The ring is closed by repeating its first point, and an empty part gives an empty ring.
    for (int32_t part = 0; part < area->PartCount(); ++part) {
        OGRGeometryH ring = OGR_G_CreateGeometry(wkbLinearRing);
        int32_t first = area->Parts()[static_cast<size_t>(part)], end = area->PartEnd(part);
        for (int32_t i = first; i < end; ++i) OGR_G_AddPoint_2D(ring, area->X(i), area->Y(i));
        if (end > first) OGR_G_AddPoint_2D(ring, area->X(first), area->Y(first));
        OGR_G_AddGeometryDirectly(polygon, ring);
    }
    return polygon;
}

}  // namespace

void TExportAreasToGravo::DoIt() {
    Error = 0;
    auto* regions = As<TEntity>(Input);
    // Without an entity or a file name the tool does nothing and Error stays 0.
    if (!regions || BlockName.empty()) return;
    GdalQuiet quiet;
    std::string path = MapPath(BlockName);
    // A name such as "a/regions.gpkg" gives the layer name "regions".
    std::string layerName = ChangeFileExt(ExtractFileName(BlockName), "");
    auto fail = [&](const std::string& why) {
        Error = 1;
        PostTextMsgToOwners(tm_TextNote, Cz("Blok ") + BlockName + Cz(" nelze zapsat: ") + why);
    };
    GDALDriverH driver = GDALGetDriverByName("GPKG");
    if (!driver) return fail("GPKG");
    // Removes an existing file through the driver first, then directly if it is still there.
    if (FileExists(BlockName)) GDALDeleteDataset(driver, path.c_str());
    if (FileExists(BlockName)) std::remove(path.c_str());
    GDALDatasetH ds = GDALCreate(driver, path.c_str(), 0, 0, 0, GDT_Unknown, nullptr);
    if (!ds) return fail(GdalReason());
    OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
    OSRImportFromEPSG(srs, 5514);
    // Traditional GIS order keeps x first, as the points are given.
    OSRSetAxisMappingStrategy(srs, OAMS_TRADITIONAL_GIS_ORDER);
    OGRLayerH layer = GDALDatasetCreateLayer(ds, layerName.c_str(), srs, wkbPolygon, nullptr);
    OSRDestroySpatialReference(srs);
    if (!layer) {
        std::string why = GdalReason();
        GDALClose(ds);
        return fail(why);
    }
    auto field = [&](const char* name, OGRFieldType type) {
        OGRFieldDefnH f = OGR_Fld_Create(name, type);
        OGR_L_CreateField(layer, f, TRUE);
        OGR_Fld_Destroy(f);
    };
    // The fields' order sets the indexes 0 to 4 used for each feature below.
    field("cislo", OFTInteger);
    field("plocha", OFTReal);
    field("linie", OFTString);
    field("x", OFTReal);
    field("y", OFTReal);
    GDALDatasetStartTransaction(ds, FALSE);
    bool ok = true;
    // Stops at the first feature that fails. Skipped elements still use up their position, so
    // "cislo" always equals the element's position in Input and can have gaps.
    for (int32_t i = 0; i < regions->ElementsCount() && ok; ++i) {
        auto* area = As<TAreaElement>(regions->Get(i));
        if (!area || !area->NotEmpty()) continue;
        OGRFeatureH f = OGR_F_Create(OGR_L_GetLayerDefn(layer));
        OGR_F_SetFieldInteger(f, 0, i + 1);
        OGR_F_SetFieldDouble(f, 1, area->GetWholeArea());
        // The "linie" text comes from the Gravo properties of the region's first element, if it
        // has any.
        TGravoProps* props = area->ElementsCount() > 0 ? GravoPropsOf(area->Get(0)) : nullptr;
        std::string text = props ? ToUtf8(props->GetText()) : std::string();
        OGR_F_SetFieldString(f, 2, text.c_str());
        OGR_F_SetFieldDouble(f, 3, area->GetRefX());
        OGR_F_SetFieldDouble(f, 4, area->GetRefY());
        OGR_F_SetGeometryDirectly(f, PolygonOf(area));
        ok = OGR_L_CreateFeature(layer, f) == OGRERR_NONE;
        OGR_F_Destroy(f);
    }
    // The reason is read before commit and close, which could replace GDAL's last message.
    std::string why = ok ? std::string() : GdalReason();
    // The commit happens even after a failure, so the features written before it stay in the file.
    GDALDatasetCommitTransaction(ds);
    GDALClose(ds);
    if (!ok) fail(why);
}

void RegisterGravoTopologyClasses() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterZarixClass<TGravoAreaProps>();
    RegisterZarixClass<TExportAreasToGravo>();
}
