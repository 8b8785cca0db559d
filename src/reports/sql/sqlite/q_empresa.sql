-- Company list of the parameter form: only companies the session's user may see.
-- ifnull: Oracle's || skips a null operand, SQLite's would null the whole text.
SELECT /*PRG# 8469*/ codigo_empresa AS CODIGO_EMPRESA,
       '(' || to_char(codigo_empresa, '09') || ') ' || ifnull(razao_social, '') AS RAZAO_SOCIAL
  FROM main.empresa
 WHERE kerva_permissao_empresa(empresa.codigo_empresa) = 1
   -- Texts must be texts (see q_relatorio).
   AND (razao_social < x'' OR razao_social IS NULL
        OR kerva_tipo_invalido('kerva_fis.empresa.razao_social', codigo_empresa, razao_social))
 ORDER BY empresa.razao_social NULLS LAST
