# The writing half of the engine: new databases, tables, row appends and edits.
target_sources(q3850c_jet PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CatalogWriter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RecordPage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DatabaseCreator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DatabaseWriter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HeaderPage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IndexKey.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IndexLeaf.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PageAllocator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PageStore.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RowEncoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SystemCatalog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TableDefEncoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TableWriter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TextEncoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UsageMap.cpp
)
