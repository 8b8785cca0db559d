-- Destination list of the parameter form.
SELECT /*PRG# 8469*/ d.id_destino_abate AS ID_DESTINO_ABATE,
       ifnull(d.descricao, '') || '  (' || d.id_destino_abate || ')' AS DESCRICAO,
       d.sigla AS SIGLA
  FROM main.destino_abate d
 WHERE d.tipo_destino = 'D'
 ORDER BY d.descricao NULLS LAST
