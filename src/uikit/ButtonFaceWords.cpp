#include "uikit/ButtonFaceWords.h"

#include <algorithm>
#include <iterator>

namespace {

struct FaceEntry {
    unsigned id;
    const char* words;
    int pixelSize;
    int offsetX;
    int glyphEnd = 0;
};

// Sizes and offsets as the faces' glyphs and light were drawn around them.
constexpr FaceEntry kFaces[] = {
    // Account dialogs, users and companies, fee types (96 x 32).
    {504, "下载模板", 15, 0}, {505, "导入模板", 15, 0}, {488, "下载模板", 15, 0}, {489, "导入数据", 15, 0},
    {492, "搜索", 15, 0},     {501, "删除", 15, 0},     {502, "新增", 15, 0},     {503, "修改", 15, 0},
    // The bill form's buttons (128 x 56, shown at half that size).
    {430, "提交", 26, 0}, {434, "编辑", 26, 0}, {425, "打印", 26, 0},
    // The management, purchase and bill pages' rows.
    {433, "查询", 14, 0},    {432, "重置", 14, 0},   {431, "重新审核", 14, 0}, {426, "导出", 14, 0},
    {404, "删除", 14, 0},    {424, "首页", 14, 0},   {422, "上一页", 14, 0},   {423, "下一页", 14, 0},
    {421, "尾页", 14, 0},    {416, "EXCEL", 14, 0},  {403, "入库", 14, 0},     {545, "自动关联", 14, 0},
    {427, "新建", 14, 0},    {428, "删除", 14, 0},   {429, "修改", 14, 0},     {413, "图片", 14, 0},
    {414, "扫描仪", 14, 0},  {415, "条码枪", 14, 0}, {417, "手动", 14, 0},
    // Decisions on a bill or an invoice (128 x 56, a glyph on the left).
    {450, "通过", 34, 16, 37}, {451, "驳回", 34, 16, 33}, {520, "反审", 34, 16, 36},
    // The review title strip (168 x 48, a glyph on the left).
    {535, "浏览审核", 20, 14, 44}, {536, "扫描审核", 20, 14, 46},
    // The scan comparison.
    {541, "扫描对比", 19, 0}, {537, "一致", 19, 0}, {539, "不一致", 19, 0}, {555, "清空", 19, 0},
    // The bottom rows of the correction, detail and review dialogs (160 x 50).
    {522, "另存为", 22, 0}, {484, "打印", 22, 0}, {485, "下一页", 22, 0}, {486, "上一页", 22, 0},
};

}  // namespace

std::optional<ButtonFaceWords> WordsOfButtonFace(unsigned resourceId)
{
    const auto found = std::find_if(std::begin(kFaces), std::end(kFaces), [resourceId](const FaceEntry& face) {
        return face.id == resourceId;
    });
    if (found == std::end(kFaces))
        return std::nullopt;
    return ButtonFaceWords{QString::fromUtf8(found->words), found->pixelSize, found->offsetX, found->glyphEnd};
}
